// The sheet's dialog procedure: its buttons, and the PSM_ messages its pages send it. A page asks
// by SendMessage and reads the answer as a dialog's, from DWLP_MSGRESULT.
#include "win32/comctl32/PropertySheet.h"
#include "win32/user32/Dialogs.h"

#include <map>
#include <mutex>

namespace win32::ui::sheet {
namespace {

// Guards the map in adopt and forget. sheet_of doesn't need it, because it reads the pointer from
// the window itself.
std::mutex sheets_lock;
// Owns each adopted sheet for as long as its window lives.
std::map<HWND, std::unique_ptr<Sheet>> &sheets()
{
    static std::map<HWND, std::unique_ptr<Sheet>> kept;
    return kept;
}

// A dialog procedure's return value only says whether the message was handled; what SendMessage
// gives the page is taken from DWLP_MSGRESULT. An answer of 0 therefore still returns TRUE.
INT_PTR answer(HWND window, LRESULT result)
{
    SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
    return TRUE;
}

// A button the sheet doesn't have counts as disabled.
bool enabled(HWND sheet, int id)
{
    HWND button = GetDlgItem(sheet, id);
    return button && IsWindowEnabled(button);
}

// A button of the sheet, clicked or pressed by PSM_PRESSBUTTON; a disabled one does nothing.
void press(Sheet &sheet, int id)
{
    if (!enabled(sheet.window, id))
        return;
    switch (id) {
    case ID_WIZBACK:
        return press_back(sheet);
    case ID_WIZNEXT:
        return press_next(sheet);
    case ID_WIZFINISH:
        return press_finish(sheet);
    case IDOK:
        return press_ok(sheet);
    case ID_APPLY_NOW:
        return press_apply(sheet);
    case IDCANCEL:
        return press_cancel(sheet);
    case IDHELP:
        return press_help(sheet);
    default:
        return;
    }
}

// An unknown PSBTN_ value becomes 0, which matches no case in press and so does nothing.
int button_of(WPARAM pressed)
{
    switch (pressed) {
    case PSBTN_BACK:
        return ID_WIZBACK;
    case PSBTN_NEXT:
        return ID_WIZNEXT;
    case PSBTN_FINISH:
        return ID_WIZFINISH;
    case PSBTN_OK:
        return IDOK;
    case PSBTN_APPLYNOW:
        return ID_APPLY_NOW;
    case PSBTN_CANCEL:
        return IDCANCEL;
    case PSBTN_HELP:
        return IDHELP;
    default:
        return 0;
    }
}

// Compares pointers without reading through the handle, so a handle that isn't in this sheet just
// gives -1.
int index_of_handle(const Sheet &sheet, HPROPSHEETPAGE page)
{
    for (std::size_t i = 0; i < sheet.pages.size(); ++i)
        if (sheet.pages[i].page.get() == page)
            return static_cast<int>(i);
    return -1;
}

// PSM_SETCURSEL names the page by its handle when it gives one, else by its index.
LRESULT select(Sheet &sheet, WPARAM index, LPARAM page)
{
    // A handle that isn't found passes -1 on to set_current; the index in wParam is not used as a
    // second choice.
    int target = page ? index_of_handle(sheet, reinterpret_cast<HPROPSHEETPAGE>(page)) : static_cast<int>(index);
    return set_current(sheet, target, 1);
}

// Apply stays enabled while at least one page has changes. If pages 0 and 2 are changed and page 2
// sends PSM_UNCHANGED, page 0 still keeps it on. A window that is not a page of this sheet is
// ignored.
void mark_changed(Sheet &sheet, HWND page, bool changed)
{
    int index = index_of_page(sheet, page);
    if (index < 0)
        return;
    sheet.pages[static_cast<std::size_t>(index)].changed = changed;
    bool any = false;
    for (const Page &each : sheet.pages)
        any = any || each.changed;
    EnableWindow(GetDlgItem(sheet.window, ID_APPLY_NOW), any);
}

// PSH_PROPTITLE makes "<text> Properties"; a resource id names a string of the sheet's module.
void set_title(Sheet &sheet, WPARAM style, LPARAM text)
{
    std::string title;
    // Values below 0x10000 are resource ids, not pointers, and must not be read as text. A failed
    // load leaves the title empty, as the buffer starts zeroed. With PSH_PROPTITLE, "Display"
    // becomes "Display Properties".
    if (IS_INTRESOURCE(reinterpret_cast<LPCSTR>(text))) {
        char loaded[256] = {};
        LoadStringA(sheet.instance, static_cast<UINT>(text), loaded, sizeof loaded);
        title = loaded;
    } else if (text) {
        title = reinterpret_cast<LPCSTR>(text);
    }
    if (style & PSH_PROPTITLE)
        title += " Properties";
    SetWindowTextA(sheet.window, title.c_str());
}

// TRUE means handled; FALSE leaves the message to the dialog manager's default handling.
INT_PTR sheet_message(Sheet &sheet, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = sheet.window;
    switch (message) {
    case WM_COMMAND:
        // BN_CLICKED is 0, so the IDCANCEL that the dialog manager sends for the Esc key comes
        // through here as well as real clicks.
        if (HIWORD(wParam) == BN_CLICKED)
            press(sheet, LOWORD(wParam));
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        // BeginPaint also validates the window; if WM_PAINT were answered without it, the message
        // would keep coming back.
        HDC dc = BeginPaint(window, &paint);
        paint_sheet(sheet, dc);
        EndPaint(window, &paint);
        return TRUE;
    }
    case PSM_SETCURSEL:
        return answer(window, select(sheet, wParam, lParam));
    case PSM_SETCURSELID:
        return answer(window, set_current(sheet, index_of_id(sheet, lParam), 1));
    case PSM_SETWIZBUTTONS:
        show_wizard_buttons(sheet, static_cast<DWORD>(lParam));
        return answer(window, 0);
    case PSM_SETFINISHTEXTA:
        show_finish_text(sheet, reinterpret_cast<LPCSTR>(lParam));
        return answer(window, 0);
    case PSM_PRESSBUTTON:
        press(sheet, button_of(wParam));
        return answer(window, 0);
    case PSM_GETCURRENTPAGEHWND:
        // A modeless sheet's program polls this from its message loop and destroys the sheet when
        // it gets 0, so 0 is the sign that the sheet has finished.
        return answer(window, sheet.finished ? 0 : reinterpret_cast<LRESULT>(sheet.current_window()));
    case PSM_SETTITLEA:
        set_title(sheet, wParam, lParam);
        return answer(window, 0);
    case PSM_CHANGED:
    case PSM_UNCHANGED:
        mark_changed(sheet, reinterpret_cast<HWND>(wParam), message == PSM_CHANGED);
        return answer(window, 0);
    case PSM_CANCELTOCLOSE:
        cancel_to_close(sheet);
        return answer(window, 0);
    default:
        return FALSE;
    }
}

} // namespace

// Bitmaps are deleted only when the sheet owns them, since others still belong to the program. The
// title font has no such flag because title_font makes it for this sheet alone.
Sheet::~Sheet()
{
    if (owns_watermark && watermark)
        DeleteObject(watermark);
    if (owns_header && header)
        DeleteObject(header);
    if (title_font)
        DeleteObject(title_font);
}

// Takes ownership under the sheet's window handle, so the window must exist and be stored in the
// sheet by then; sheet_procedure stores it at WM_INITDIALOG.
void adopt(std::unique_ptr<Sheet> sheet)
{
    std::lock_guard guard(sheets_lock);
    // Read before the move, which leaves the pointer empty.
    HWND window = sheet->window;
    sheets()[window] = std::move(sheet);
}

// Null before WM_INITDIALOG and again from WM_NCDESTROY on. DWLP_USER exists only in dialog
// windows, so the handle should be a sheet's.
Sheet *sheet_of(HWND window)
{
    return reinterpret_cast<Sheet *>(GetWindowLongPtrA(window, DWLP_USER));
}

// The sheet goes with its window; the pages, its children, have gone before it.
void forget(HWND window)
{
    // Declared before the guard so that it is destroyed after it: the sheet's destructor then runs
    // with the lock already released.
    std::unique_ptr<Sheet> gone;
    std::lock_guard guard(sheets_lock);
    auto kept = sheets().find(window);
    if (kept != sheets().end()) {
        gone = std::move(kept->second);
        sheets().erase(kept);
    }
}

// The sheet arrives as the parameter of WM_INITDIALOG. Messages sent before that, such as
// WM_SETFONT, find no sheet and are answered FALSE.
INT_PTR CALLBACK sheet_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto *sheet = reinterpret_cast<Sheet *>(lParam);
        sheet->window = window;
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        sheet->layout = layout_of(*sheet);
        // FALSE tells the dialog manager not to set the focus itself.
        return FALSE;
    }
    if (message == WM_NCDESTROY) {
        // Cleared before the sheet is freed, so that a later sheet_of gives null instead of a
        // dangling pointer.
        SetWindowLongPtrA(window, DWLP_USER, 0);
        forget(window);
        return FALSE;
    }
    Sheet *sheet = sheet_of(window);
    return sheet ? sheet_message(*sheet, message, wParam, lParam) : FALSE;
}

} // namespace win32::ui::sheet
