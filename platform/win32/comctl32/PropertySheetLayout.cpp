// Where a sheet's parts go, in the sheet's dialog units and then its pixels. A Wizard97 sheet is
// laid out as Windows lays one out: the page area as large as the largest page needs (an interior
// page sits below the header band), an etched line across the foot, and Back and Next side by
// side at the right with Cancel and Help beyond them; Finish takes Next's place unless the sheet
// always shows it. A plain sheet has its pages inset and OK, Cancel, Apply and Help below them.
#include "win32/comctl32/PropertySheet.h"

#include <algorithm>

namespace win32::ui::sheet {
namespace {

constexpr std::int16_t margin = 7;
constexpr std::int16_t button_cx = 50;
constexpr std::int16_t button_cy = 14;
constexpr std::int16_t button_gap = 4;
// The white band of an interior page's titles, and the space between its line and the page.
constexpr std::int16_t header_cy = 36;
constexpr std::int16_t below_header = 7;
constexpr POINT title_dlu{10, 7};
constexpr POINT subtitle_dlu{17, 18};
constexpr std::uint16_t button_atom = 0x0080;
constexpr std::uint16_t dialog_point_size = 8;
constexpr const char *dialog_face = "MS Shell Dlg";

struct AreaSize {
    std::int16_t cx = 0, cy = 0;
};

AreaSize page_area(const Sheet &sheet)
{
    AreaSize size;
    for (const Page &page : sheet.pages) {
        const DialogRect &rect = page.page->dialog.rect;
        int height = rect.cy;
        if (sheet.wizard97() && !sheet.exterior(page))
            height += header_cy + below_header;
        size.cx = std::max(size.cx, rect.cx);
        size.cy = static_cast<std::int16_t>(std::max<int>(size.cy, height));
    }
    return size;
}

// The page area's place: a wizard's fills the top of the sheet, a plain sheet's is inset.
DialogRect area_rect(const Sheet &sheet)
{
    AreaSize size = page_area(sheet);
    std::int16_t inset = sheet.wizard() ? 0 : margin;
    return {inset, inset, size.cx, size.cy};
}

struct SheetButton {
    int id;
    const char *text;
    DWORD style;
    std::int16_t gap_before; // to the button on its left
};

// Help is there when the sheet or any of its pages asks for it.
bool wants_help(const Sheet &sheet)
{
    if (sheet.flags & PSH_HASHELP)
        return true;
    return std::any_of(sheet.pages.begin(), sheet.pages.end(),
                       [](const Page &page) { return page.page->record.dwFlags & PSP_HASHELP; });
}

std::vector<SheetButton> wizard_buttons(const Sheet &sheet)
{
    bool finish_always = sheet.flags & PSH_WIZARDHASFINISH;
    // Without PSH_WIZARDHASFINISH, Finish lies hidden in Next's place until a page asks for it.
    std::vector<SheetButton> buttons{{ID_WIZBACK, "< &Back", WS_VISIBLE, 0},
                                     {ID_WIZNEXT, "&Next >", WS_VISIBLE | BS_DEFPUSHBUTTON, 0},
                                     {ID_WIZFINISH, "Finish", finish_always ? DWORD{WS_VISIBLE} : DWORD{0}, button_gap},
                                     {IDCANCEL, "Cancel", WS_VISIBLE, margin}};
    if (wants_help(sheet))
        buttons.push_back({IDHELP, "&Help", WS_VISIBLE, button_gap});
    return buttons;
}

std::vector<SheetButton> plain_buttons(const Sheet &sheet)
{
    std::vector<SheetButton> buttons{{IDOK, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON, 0},
                                     {IDCANCEL, "Cancel", WS_VISIBLE, button_gap}};
    if (!(sheet.flags & PSH_NOAPPLYNOW))
        buttons.push_back({ID_APPLY_NOW, "&Apply", WS_VISIBLE | WS_DISABLED, button_gap});
    if (wants_help(sheet))
        buttons.push_back({IDHELP, "&Help", WS_VISIBLE, button_gap});
    return buttons;
}

constexpr std::size_t next_index = 1;
constexpr std::size_t finish_index = 2;

// Placed from the right edge leftwards, in tab order from the left.
std::vector<DialogItem> button_items(const Sheet &sheet, std::int16_t client_cx, std::int16_t y)
{
    std::vector<SheetButton> buttons = sheet.wizard() ? wizard_buttons(sheet) : plain_buttons(sheet);
    bool finish_shares = sheet.wizard() && !(sheet.flags & PSH_WIZARDHASFINISH);
    std::vector<DialogItem> items(buttons.size());
    int right = client_cx - margin;
    for (std::size_t i = buttons.size(); i-- > 0;) {
        const SheetButton &button = buttons[i];
        DialogItem &item = items[i];
        item.style = WS_CHILD | WS_TABSTOP | button.style;
        item.id = static_cast<std::uint32_t>(button.id);
        item.window_class.ordinal = button_atom;
        item.text.text = button.text;
        if (finish_shares && i == finish_index)
            continue;
        right -= button_cx;
        item.rect = {static_cast<std::int16_t>(right), y, button_cx, button_cy};
        right -= button.gap_before;
    }
    if (finish_shares)
        items[finish_index].rect = items[next_index].rect;
    return items;
}

RECT to_pixels(HWND sheet, RECT rect)
{
    MapDialogRect(sheet, &rect);
    return rect;
}

POINT to_pixels(HWND sheet, POINT point)
{
    RECT rect{point.x, point.y, point.x, point.y};
    MapDialogRect(sheet, &rect);
    return {rect.left, rect.top};
}

} // namespace

bool Sheet::exterior(const Page &page) const
{
    return wizard97() && (page.page->record.dwFlags & PSP_HIDEHEADER);
}

DialogTemplate sheet_template(const Sheet &sheet, const std::string &caption)
{
    DialogRect area = area_rect(sheet);
    auto client_cx = static_cast<std::int16_t>(area.x * 2 + area.cx);
    auto buttons_y = static_cast<std::int16_t>(area.y + area.cy + margin);
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT;
    dialog.ex_style = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
    dialog.rect = {0, 0, client_cx, static_cast<std::int16_t>(buttons_y + button_cy + margin)};
    dialog.title = caption;
    dialog.font = DialogFont{dialog_point_size, 0, false, 0, dialog_face};
    dialog.items = button_items(sheet, client_cx, buttons_y);
    return dialog;
}

// Back and Next are placed in dialog units, which round each edge on its own: Back is moved
// to end where Next begins.
void join_back_to_next(HWND sheet)
{
    HWND back = GetDlgItem(sheet, ID_WIZBACK), next = GetDlgItem(sheet, ID_WIZNEXT);
    RECT back_rect{}, next_rect{};
    if (!back || !next || !GetWindowRect(back, &back_rect) || !GetWindowRect(next, &next_rect))
        return;
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT *>(&back_rect), 2);
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT *>(&next_rect), 2);
    LONG width = back_rect.right - back_rect.left;
    SetWindowPos(back, nullptr, next_rect.left - width, back_rect.top, width, back_rect.bottom - back_rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

Layout layout_of(const Sheet &sheet)
{
    if (sheet.wizard())
        join_back_to_next(sheet.window);
    DialogRect area = area_rect(sheet);
    Layout layout;
    layout.area = to_pixels(sheet.window, {area.x, area.y, area.x + area.cx, area.y + area.cy});
    layout.header = to_pixels(sheet.window, {0, 0, area.cx, header_cy});
    layout.interior = to_pixels(sheet.window, {0, header_cy + below_header, area.cx, area.cy});
    layout.buttons_line = layout.area.bottom + (sheet.wizard() ? 0 : to_pixels(sheet.window, POINT{0, margin / 2}).y);
    layout.title_at = to_pixels(sheet.window, title_dlu);
    layout.subtitle_at = to_pixels(sheet.window, subtitle_dlu);
    return layout;
}

} // namespace win32::ui::sheet
