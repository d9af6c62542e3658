// What a wizard's buttons show. Finish stands in Next's place when a page asks for it, unless the
// sheet always shows Finish beside Next; the default button follows whichever is there.
#include "win32/comctl32/PropertySheet.h"

namespace win32::ui::sheet {
namespace {

void show(HWND sheet, int id, bool visible, bool enable)
{
    HWND button = GetDlgItem(sheet, id);
    if (!button)
        return;
    EnableWindow(button, enable);
    ShowWindow(button, visible ? SW_SHOWNA : SW_HIDE);
}

void make_default(HWND sheet, int id)
{
    SendMessageA(sheet, DM_SETDEFID, static_cast<WPARAM>(id), 0);
}

} // namespace

void show_wizard_buttons(Sheet &sheet, DWORD flags)
{
    if (!sheet.wizard())
        return;
    HWND window = sheet.window;
    bool finish_asked = flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
    bool finish_enabled = (flags & PSWIZB_FINISH) != 0;
    show(window, ID_WIZBACK, true, flags & PSWIZB_BACK);
    if (sheet.flags & PSH_WIZARDHASFINISH) {
        show(window, ID_WIZNEXT, true, flags & PSWIZB_NEXT);
        show(window, ID_WIZFINISH, true, finish_enabled);
    } else {
        show(window, ID_WIZNEXT, !finish_asked, flags & PSWIZB_NEXT);
        show(window, ID_WIZFINISH, finish_asked, finish_enabled);
    }
    bool finish_default = finish_asked && (!(sheet.flags & PSH_WIZARDHASFINISH) || !(flags & PSWIZB_NEXT));
    make_default(window, finish_default ? ID_WIZFINISH : ID_WIZNEXT);
}

// The last step: Finish with the program's text, enabled, and no way back or on.
void show_finish_text(Sheet &sheet, const char *text)
{
    HWND window = sheet.window;
    HWND finish = GetDlgItem(window, ID_WIZFINISH);
    if (!finish || !text)
        return;
    SetWindowTextA(finish, text);
    show(window, ID_WIZFINISH, true, true);
    show(window, ID_WIZBACK, false, false);
    show(window, ID_WIZNEXT, false, false);
    make_default(window, ID_WIZFINISH);
}

// What is done cannot be undone: Cancel is disabled, and a plain sheet's OK reads Close.
void cancel_to_close(Sheet &sheet)
{
    EnableWindow(GetDlgItem(sheet.window, IDCANCEL), FALSE);
    if (HWND ok = GetDlgItem(sheet.window, IDOK))
        SetWindowTextA(ok, "Close");
}

} // namespace win32::ui::sheet
