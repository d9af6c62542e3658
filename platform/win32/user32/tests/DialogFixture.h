// Dialogs from the test script over stand-ins of the standard controls: each answers
// WM_GETDLGCODE as its real class does, keeps a button's check and style, and writes down the
// WM_COMMANDs its dialog gets, so a test sees what the dialog manager made of a key.
#pragma once

#include <windows.h>

#include "ModelFixture.h"
#include "win32/user32/KeyState.h"
#include "win32/user32/Backing.h"

#include <string>
#include <vector>

namespace user32_test {

// The ids of data/Dialogs.rc.
enum : int {
    IDD_OPTIONS = 100,
    IDD_NO_CANCEL = 101,
    IDD_UNKNOWN_CLASS = 102,
    IDD_WITH_PAGE = 103,
    IDD_PAGE = 104,
    IDC_LABEL = 1000,
    IDC_NAME = 1001,
    IDC_REMEMBER = 1002,
    IDC_SMALL = 1003,
    IDC_MEDIUM = 1004,
    IDC_LARGE = 1005,
    IDC_KIND = 1006,
    IDC_ITEMS = 1007,
    IDC_APPLY = 1008,
    IDC_PAGE_EDIT = 1010,
};

inline std::vector<int> &commands()
{
    static std::vector<int> seen;
    return seen;
}

// The fonts each control was given, by control.
inline std::vector<std::pair<HWND, HFONT>> &fonts_given()
{
    static std::vector<std::pair<HWND, HFONT>> given;
    return given;
}

inline LRESULT CALLBACK stand_in_button(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    LONG_PTR type = GetWindowLongPtrA(button, GWL_STYLE) & BS_TYPEMASK;
    switch (message) {
    case WM_SETFONT:
        fonts_given().emplace_back(button, reinterpret_cast<HFONT>(wParam));
        return 0;
    case WM_GETDLGCODE:
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    case BM_SETSTYLE:
        SetWindowLongPtrA(button, GWL_STYLE, static_cast<LONG_PTR>(wParam));
        return 0;
    case BM_GETCHECK:
        return GetWindowLongPtrA(button, GWLP_USERDATA);
    case BM_SETCHECK:
        SetWindowLongPtrA(button, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
        return 0;
    case BM_CLICK:
        if (type == BS_AUTORADIOBUTTON)
            SetWindowLongPtrA(button, GWLP_USERDATA, BST_CHECKED);
        if (type == BS_AUTOCHECKBOX)
            SetWindowLongPtrA(button, GWLP_USERDATA, GetWindowLongPtrA(button, GWLP_USERDATA) ^ BST_CHECKED);
        SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        return 0;
    default:
        return DefWindowProcA(button, message, wParam, lParam);
    }
}

template <LRESULT Code>
LRESULT CALLBACK stand_in_control(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return Code;
    if (message == WM_SETFONT)
        fonts_given().emplace_back(control, reinterpret_cast<HFONT>(wParam));
    return DefWindowProcA(control, message, wParam, lParam);
}

// Registers a stand-in under a standard class's name unless the real control is there already.
inline void stand_in(const char *name, WNDPROC procedure)
{
    WNDCLASSA existing{};
    if (GetClassInfoA(nullptr, name, &existing))
        return;
    WNDCLASSA stand{};
    stand.lpfnWndProc = procedure;
    stand.lpszClassName = name;
    RegisterClassA(&stand);
}

// The dialog procedure of the tests: commands are written down; IDOK and IDCANCEL end the dialog
// with their id, as a program's dialog does.
inline INT_PTR CALLBACK ending_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND) {
        commands().push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

class DialogTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        stand_in("Button", stand_in_button);
        stand_in("Edit", stand_in_control<DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL>);
        stand_in("Static", stand_in_control<DLGC_STATIC>);
        stand_in("ListBox", stand_in_control<DLGC_WANTARROWS | DLGC_WANTCHARS>);
        stand_in("ComboBox", stand_in_control<DLGC_WANTARROWS | DLGC_WANTCHARS>);
        commands().clear();
        fonts_given().clear();
    }

    void TearDown() override
    {
        for (HWND dialog : dialogs_)
            if (IsWindow(dialog))
                DestroyWindow(dialog);
        ModelTest::TearDown();
    }

    HWND options(HWND owner = nullptr, int id = IDD_OPTIONS)
    {
        HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCE(id), owner, ending_procedure, 0);
        dialogs_.push_back(dialog);
        return dialog;
    }

    // A key pressed on the focused control, through IsDialogMessageA as a dialog's loop runs it.
    static void press(HWND dialog, UINT key, UINT message = WM_KEYDOWN)
    {
        win32::ui::deliver_input(GetFocus() ? GetFocus() : dialog, message, key, 0);
        MSG taken;
        while (PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(dialog, &taken)) {
                TranslateMessage(&taken);
                DispatchMessageA(&taken);
            }
    }

    static void press_shifted(HWND dialog, UINT key)
    {
        press(dialog, VK_SHIFT);
        press(dialog, key);
        press(dialog, VK_SHIFT, WM_KEYUP);
    }

private:
    std::vector<HWND> dialogs_;
};

} // namespace user32_test
