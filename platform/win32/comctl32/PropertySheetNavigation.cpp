// Moving between a sheet's pages and ending it, each step asking the pages first as Windows
// asks them: the page being left may keep the user (PSN_KILLACTIVE, PSN_WIZNEXT, PSN_WIZBACK),
// the page being entered may send the user on (PSN_SETACTIVE), and the sheet ends only when the
// current page lets it (PSN_WIZFINISH, PSN_QUERYCANCEL).
#include "win32/comctl32/PropertySheet.h"
#include "win32/user32/Dialogs.h"

#include <cctype>

namespace win32::ui::sheet {
namespace {

// A page's answer to a notification: a page that answers -1 asks to be passed over (or kept).
constexpr LRESULT pass_over = -1;
// The result PropertySheetA gives for a sheet ended by Finish or OK, and by Cancel.
constexpr INT_PTR ended_with_changes = 1;
constexpr INT_PTR ended_without_changes = 0;

LRESULT notify(const Sheet &sheet, HWND page, UINT code, LPARAM lParam = 0)
{
    if (!page)
        return 0;
    PSHNOTIFY notification{};
    notification.hdr.hwndFrom = sheet.window;
    notification.hdr.idFrom = 0;
    notification.hdr.code = code;
    notification.lParam = lParam;
    return SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notification));
}

LRESULT notify_current(const Sheet &sheet, UINT code, LPARAM lParam = 0)
{
    return notify(sheet, sheet.current_window(), code, lParam);
}

// The page's own template, a child of the sheet: made hidden and put in its place.
HWND create_page(Sheet &sheet, Page &page)
{
    // A page template is disabled and captioned for the dialog editor; the page itself is neither.
    DialogTemplate dialog = page.page->dialog;
    dialog.style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED |
                                     DS_MODALFRAME);
    dialog.style |= WS_CHILD | DS_CONTROL;
    dialog.ex_style |= WS_EX_CONTROLPARENT;
    const PROPSHEETPAGEA &record = page.page->record;
    HWND window = create_dialog(dialog, record.hInstance, sheet.window, record.pfnDlgProc,
                                reinterpret_cast<LPARAM>(&page.page->record));
    if (!window)
        return nullptr;
    if (sheet.exterior(page) && sheet.flags & PSH_WATERMARK)
        dress_exterior_page(window);
    const RECT &place = sheet.wizard97() && !sheet.exterior(page) ? sheet.layout.interior : sheet.layout.area;
    SetWindowPos(window, HWND_TOP, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOACTIVATE);
    return window;
}

void show_page(Sheet &sheet, int index)
{
    HWND leaving = sheet.current_window();
    sheet.current = index;
    HWND entering = sheet.current_window();
    ShowWindow(entering, SW_SHOW);
    if (leaving && leaving != entering)
        ShowWindow(leaving, SW_HIDE);
    HWND first = GetNextDlgTabItem(entering, nullptr, FALSE);
    if (first)
        move_dialog_focus(sheet.window, first);
    // The header band shows the new page's titles.
    InvalidateRect(sheet.window, nullptr, TRUE);
}

// Resource names are compared as Windows compares them: without regard to case.
bool same_name(LPCSTR left, LPCSTR right)
{
    for (; *left && *right; ++left, ++right)
        if (std::toupper(static_cast<unsigned char>(*left)) != std::toupper(static_cast<unsigned char>(*right)))
            return false;
    return *left == *right;
}

bool in_range(const Sheet &sheet, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < sheet.pages.size();
}

// The target page, made when first shown, is asked whether it will be shown: -1 passes over it
// in the direction of travel, a template id sends the user to that page instead.
bool enter(Sheet &sheet, int index, int direction)
{
    for (std::size_t tries = 0; tries <= sheet.pages.size() && in_range(sheet, index); ++tries) {
        Page &page = sheet.pages[static_cast<std::size_t>(index)];
        if (!page.window && !(page.window = create_page(sheet, page)))
            return false;
        LRESULT answer = notify(sheet, page.window, PSN_SETACTIVE);
        if (answer == 0) {
            show_page(sheet, index);
            return true;
        }
        index = answer == pass_over ? index + (direction < 0 ? -1 : 1) : index_of_id(sheet, answer);
    }
    return false;
}

void end_sheet(Sheet &sheet, INT_PTR result)
{
    sheet.finished = true;
    if (!sheet.modeless())
        EndDialog(sheet.window, result);
}

// A page's answer naming where a wizard goes: 0 the page beside it, -1 nowhere, else a template id.
void travel(Sheet &sheet, UINT code, int direction)
{
    LRESULT answer = notify_current(sheet, code);
    if (answer == pass_over)
        return;
    int target = answer == 0 ? sheet.current + direction : index_of_id(sheet, answer);
    if (in_range(sheet, target))
        set_current(sheet, target, direction);
}

// A page that refuses its values keeps the sheet, and is shown if it was not.
bool apply_all(Sheet &sheet, LPARAM closing)
{
    if (notify_current(sheet, PSN_KILLACTIVE) != FALSE)
        return false;
    for (std::size_t i = 0; i < sheet.pages.size(); ++i) {
        Page &page = sheet.pages[i];
        LRESULT answer = notify(sheet, page.window, PSN_APPLY, closing);
        if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
            if (answer == PSNRET_INVALID && sheet.current != static_cast<int>(i))
                enter(sheet, static_cast<int>(i), 1);
            return false;
        }
        page.changed = false;
    }
    EnableWindow(GetDlgItem(sheet.window, ID_APPLY_NOW), FALSE);
    return true;
}

} // namespace

int index_of_page(const Sheet &sheet, HWND page)
{
    for (std::size_t i = 0; i < sheet.pages.size(); ++i)
        if (page && sheet.pages[i].window == page)
            return static_cast<int>(i);
    return -1;
}

// A page is named by its template's id, or by the name a string template has.
int index_of_id(const Sheet &sheet, LPARAM id)
{
    auto name = reinterpret_cast<LPCSTR>(id);
    for (std::size_t i = 0; i < sheet.pages.size(); ++i) {
        const PROPSHEETPAGEA &record = sheet.pages[i].page->record;
        if (record.dwFlags & PSP_DLGINDIRECT)
            continue;
        if (IS_INTRESOURCE(record.pszTemplate) ? record.pszTemplate == name
                                               : !IS_INTRESOURCE(name) && same_name(record.pszTemplate, name))
            return static_cast<int>(i);
    }
    return -1;
}

// When no page will be shown the one that was current stays.
bool set_current(Sheet &sheet, int index, int direction)
{
    if (!in_range(sheet, index))
        return false;
    if (sheet.current >= 0 && notify_current(sheet, PSN_KILLACTIVE) != FALSE)
        return false;
    return enter(sheet, index, direction);
}

void press_back(Sheet &sheet)
{
    travel(sheet, PSN_WIZBACK, -1);
}

void press_next(Sheet &sheet)
{
    travel(sheet, PSN_WIZNEXT, 1);
}

void press_finish(Sheet &sheet)
{
    if (notify_current(sheet, PSN_WIZFINISH) != FALSE)
        return;
    end_sheet(sheet, ended_with_changes);
}

// Every page made hears PSN_RESET once the current one agrees to cancel.
void press_cancel(Sheet &sheet)
{
    if (notify_current(sheet, PSN_QUERYCANCEL) != FALSE)
        return;
    for (const Page &page : sheet.pages)
        notify(sheet, page.window, PSN_RESET);
    end_sheet(sheet, ended_without_changes);
}

void press_ok(Sheet &sheet)
{
    if (apply_all(sheet, TRUE))
        end_sheet(sheet, ended_with_changes);
}

void press_apply(Sheet &sheet)
{
    apply_all(sheet, FALSE);
}

void press_help(Sheet &sheet)
{
    notify_current(sheet, PSN_HELP);
}

} // namespace win32::ui::sheet
