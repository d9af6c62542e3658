// MessageBoxA: recorded by the message sink, which answers it from a script; a box it leaves is
// a modal dialog made from a template built here: the text wrapped to a width, the buttons of
// the style in a row below it, centred, the default one as MB_DEFBUTTONn says.
#include "win32/user32/Dialogs.h"
#include "win32/user32/MessageSink.h"
#include "win32/user32/NonClientMetrics.h"
#include "win32/user32/WindowModel.h"

#include <windows.h>

#include <algorithm>
#include <span>

namespace win32::ui {
namespace {

struct BoxButton {
    int id;
    const char *text;
};

constexpr BoxButton ok{IDOK, "OK"}, cancel{IDCANCEL, "Cancel"}, abort_{IDABORT, "&Abort"}, retry{IDRETRY, "&Retry"},
    ignore{IDIGNORE, "&Ignore"}, yes{IDYES, "&Yes"}, no{IDNO, "&No"};
constexpr BoxButton ok_only[]{ok}, ok_cancel[]{ok, cancel}, abort_retry_ignore[]{abort_, retry, ignore},
    yes_no_cancel[]{yes, no, cancel}, yes_no[]{yes, no}, retry_cancel[]{retry, cancel};

// MB_OK and any type without a case here fall to the lone OK button, so the span is never empty,
// and box_template relies on that when it takes size() - 1. The arrays are static, so the span
// stays valid after the return.
std::span<const BoxButton> buttons_of(UINT style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return ok_cancel;
    case MB_ABORTRETRYIGNORE: return abort_retry_ignore;
    case MB_YESNOCANCEL: return yes_no_cancel;
    case MB_YESNO: return yes_no;
    case MB_RETRYCANCEL: return retry_cancel;
    default: return ok_only;
    }
}

// In dialog units of the box's font.
constexpr std::int16_t margin = 7;
constexpr std::int16_t button_width = 50;
constexpr std::int16_t button_height = 14;
constexpr std::int16_t button_gap = 4;
constexpr std::int16_t text_to_buttons = 10;
constexpr std::uint16_t text_id = 0xFFFF;
constexpr std::uint16_t box_points = 8;
const NameOrOrdinal button_class{0x0080, {}}, static_class{0x0082, {}};
// The icon of an MB_ICON* style, left of the text as Windows lays it out, in pixels.
constexpr std::uint16_t icon_id = 20;
constexpr LONG icon_pixels = 32;
// Text wraps at five eighths of the screen's width.
constexpr int wrap_numerator = 5, wrap_denominator = 8;

// DT_CALCRECT draws nothing: it keeps the given width as the wrapping limit, narrows it when the
// text needs less, and grows the height from zero. On a screen 1024 pixels wide the limit is 1024
// * 5 / 8 = 640. DT_NOPREFIX goes with SS_NOPREFIX on the text item, so an ampersand is measured
// as the character it is shown as.
SIZE text_extent_in_pixels(LPCSTR text, HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    RECT bounds{0, 0, MulDiv(GetSystemMetrics(SM_CXSCREEN), wrap_numerator, wrap_denominator), 0};
    DrawTextA(dc, text, -1, &bounds, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // The font must be out of the device context before the caller deletes it.
    SelectObject(dc, previous);
    DeleteDC(dc);
    return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

// Rounds up, so the item is not narrower than the pixels measured. A unit is a quarter of the base
// width or an eighth of the base height, hence per is 4 or 8: 100 pixels at a base width of 6 give
// (400 + 5) / 6 = 67 units, where plain division would give 66 and could cut the last letter.
std::int16_t pixels_to_units(LONG pixels, LONG base, int per)
{
    return static_cast<std::int16_t>((pixels * per + base - 1) / base);
}

// Null means no icon. box_template and box_procedure both ask here, so the icon item exists
// exactly when a picture is sent to it.
LPCSTR icon_of_style(UINT style)
{
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

DialogItem icon_item(std::int16_t width, std::int16_t height)
{
    DialogItem item;
    item.style = WS_VISIBLE | SS_ICON;
    item.rect = {margin, margin, width, height};
    item.id = icon_id;
    item.window_class = static_class;
    return item;
}

// The item's id is the answer itself, so the WM_COMMAND of a click already carries what
// MessageBoxA returns. Only the first button starts a group, which lets the arrow keys move along
// the whole row.
DialogItem button_item(const BoxButton &button, std::int16_t x, std::int16_t y, bool is_default, bool first)
{
    DialogItem item;
    item.style = WS_VISIBLE | WS_TABSTOP | (first ? WS_GROUP : 0) | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    item.rect = {x, y, button_width, button_height};
    item.id = static_cast<std::uint32_t>(button.id);
    item.window_class = button_class;
    item.text.text = button.text;
    return item;
}

// Measures first, then lays out from top to bottom: the text and icon sizes fix the body height,
// that fixes the row of buttons, and the row fixes the box. The items are added in the order icon,
// text, buttons.
DialogTemplate box_template(LPCSTR text, LPCSTR caption, UINT style)
{
    DialogTemplate box;
    box.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT | DS_3DLOOK | DS_NOIDLEMSG;
    if (style & (MB_TOPMOST | MB_SYSTEMMODAL))
        box.ex_style |= WS_EX_TOPMOST;
    box.title = caption ? caption : "Error";
    // The box speaks in the message font of the non-client metrics, which a program may change.
    box.font = DialogFont{box_points, FW_NORMAL, false, DEFAULT_CHARSET, non_client_metrics().lfMessageFont.lfFaceName};
    // This font serves only to measure; both the base units and the text extent have to be taken
    // before it is deleted.
    HFONT font = font_of_template(box).font;
    SIZE units = base_units_of(font);
    SIZE extent = text_extent_in_pixels(text, font);
    DeleteObject(font);

    auto buttons = buttons_of(style);
    auto count = static_cast<std::int16_t>(buttons.size());
    // Three buttons take 3 * 50 + 2 * 4 = 158 units.
    std::int16_t row = static_cast<std::int16_t>(count * button_width + (count - 1) * button_gap);
    std::int16_t text_width = pixels_to_units(extent.cx, units.cx, 4);
    std::int16_t text_height = pixels_to_units(extent.cy, units.cy, 8);
    // With an icon the text stands beside it, in the middle of its height when it is shorter.
    bool has_icon = icon_of_style(style) != nullptr;
    std::int16_t icon_width = has_icon ? pixels_to_units(icon_pixels, units.cx, 4) : 0;
    std::int16_t icon_height = has_icon ? pixels_to_units(icon_pixels, units.cy, 8) : 0;
    auto text_left = static_cast<std::int16_t>(has_icon ? margin + icon_width + margin : margin);
    std::int16_t body_height = std::max(text_height, icon_height);
    // With a base height of 13 the icon is (32 * 8 + 12) / 13 = 20 units high, so a text of 8
    // units starts at 7 + (20 - 8) / 2 = 13. A text taller than the icon starts at the margin.
    auto text_top = static_cast<std::int16_t>(margin + (body_height - text_height) / 2);
    // The wider of text and row decides. A text of 40 units without an icon over three buttons
    // gives max(47, 165) + 7 = 172, which leaves the row a margin of 7 on either side.
    std::int16_t width = static_cast<std::int16_t>(std::max<int>(text_left + text_width, row + margin) + margin);
    std::int16_t buttons_top = static_cast<std::int16_t>(margin + body_height + text_to_buttons);
    box.rect = {0, 0, width, static_cast<std::int16_t>(buttons_top + button_height + margin)};

    if (has_icon)
        box.items.push_back(icon_item(icon_width, icon_height));
    DialogItem message;
    message.style = WS_VISIBLE | SS_NOPREFIX;
    message.rect = {text_left, text_top, text_width, text_height};
    message.id = text_id;
    message.window_class = static_class;
    message.text.text = text;
    box.items.push_back(message);

    // MB_DEFBUTTON2 is 0x100, so the shift yields index 1. A number past the row falls back to the
    // last button: MB_DEFBUTTON4 on a Yes/No box gives min(3, 1) = 1.
    std::size_t chosen = std::min<std::size_t>((style & MB_DEFMASK) >> 8, buttons.size() - 1);
    auto x = static_cast<std::int16_t>((width - row) / 2);
    for (std::size_t i = 0; i < buttons.size(); ++i, x = static_cast<std::int16_t>(x + button_width + button_gap))
        box.items.push_back(button_item(buttons[i], x, buttons_top, i == chosen, i == 0));
    return box;
}

bool has_button(UINT style, int id)
{
    return std::ranges::any_of(buttons_of(style), [id](const BoxButton &button) { return button.id == id; });
}

// Esc answers Cancel where the box has it and OK on a box with OK alone; other boxes keep it.
INT_PTR CALLBACK box_procedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto style = static_cast<UINT>(GetWindowLongPtrA(box, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        // The style arrives only with this message; keeping it in DWLP_USER lets later WM_COMMANDs
        // know the buttons. The local copy was read before the store, so it is set anew below.
        SetWindowLongPtrA(box, DWLP_USER, lParam);
        style = static_cast<UINT>(lParam);
        if (style & MB_SETFOREGROUND)
            SetForegroundWindow(box);
        if (LPCSTR icon = icon_of_style(style))
            SendDlgItemMessageA(box, icon_id, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, icon)), 0);
        // DM_GETDEFID puts the id in the low word and a flag in the high one, hence the mask.
        // Returning FALSE afterwards keeps the dialog manager from moving the focus to the first
        // control instead of the default button.
        move_dialog_focus(box, GetDlgItem(box, static_cast<int>(SendMessageA(box, DM_GETDEFID, 0, 0) & 0xFFFF)));
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // On a Yes/No box the id becomes 0 and the box stays open, since EndDialog is called only
        // for a button the box has.
        if (id == IDCANCEL && !has_button(style, IDCANCEL))
            id = (style & MB_TYPEMASK) == MB_OK ? IDOK : 0;
        if (id && has_button(style, id))
            EndDialog(box, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// A task-modal box without an owner disables every top-level window of its thread.
std::vector<HWND> windows_to_disable(HWND owner, UINT style)
{
    if (owner)
        return {owner};
    if (!(style & MB_TASKMODAL))
        return {};
    std::vector<HWND> windows;
    // The lock covers just the listing. The handles are returned by value, and the windows are
    // disabled after it is released.
    auto guard = lock_model();
    for (const auto &window : WindowModel::instance().windows_of_thread(GetCurrentThreadId()))
        if (!(window->style & WS_CHILD))
            windows.push_back(window->handle);
    return windows;
}

int show_box(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    // The owner may be a child window; its top-level ancestor is the one that is disabled and owns
    // the box.
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    // Listed before the box is created, so the box is not among the windows to disable.
    std::vector<HWND> disabled = windows_to_disable(root, style);
    HWND box = create_dialog(box_template(text ? text : "", caption, style), nullptr, root, box_procedure,
                             static_cast<LPARAM>(style));
    INT_PTR answer = run_modal_dialog(box, std::move(disabled));
    // A negative result means the box could not be made or went away without EndDialog; the caller
    // then gets 0, MessageBox's sign of failure.
    return answer < 0 ? 0 : static_cast<int>(answer);
}

} // namespace
} // namespace win32::ui

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    // The box is recorded even when a dialog follows; an empty answer is what leads on to
    // show_box.
    if (auto answer = win32::ui::MessageSink::instance().record(lpText, lpCaption, uType))
        return *answer;
    return win32::ui::show_box(hWnd, lpText, lpCaption, uType);
}
