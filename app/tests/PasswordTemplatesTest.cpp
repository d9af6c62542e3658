// The password dialogs' templates as the dialog manager builds them: caption, size in dialog
// units, and each control with its text and the styles the dialogs rely on.
#include "resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE for the rest leaves
// them to its default handling. Nothing is filled in here, so the texts read later are the
// template's own.
INT_PTR CALLBACK quiet_dialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// Every bit in styles_set must be present and every bit in styles_clear absent; 0 in either one
// checks nothing.
struct Control {
    int id;
    const char *text;
    DWORD styles_set;
    DWORD styles_clear;
};

struct Template {
    UINT id;
    const char *caption;
    int width, height;
    std::vector<Control> controls;
};

// Text beyond 255 characters is cut. The buffer starts zeroed, so a window without text gives an
// empty string.
std::string window_text(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

constexpr DWORD password_edit = ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP;

TEST(PasswordTemplates, EachDialogHasItsCaptionSizeAndControls)
{
    // A plain push button differs from the default one only in the BS_DEFPUSHBUTTON bit, so the
    // other buttons list it as a style that must be clear.
    const Template templates[] = {
        {IDD_APP_PASSWORD, "Korvana Password", 272, 159,
         {{IDC_NEW_PASSWORD, "", password_edit, 0},
          {IDC_CONFIRM_PASSWORD, "", password_edit, 0},
          {IDC_APPPSW_HINT, "", WS_TABSTOP, ES_PASSWORD},
          {IDC_PASSWORD_HEADING, "Please set up the password for Korvana.", 0, 0},
          {IDOK, "OK", BS_DEFPUSHBUTTON, 0},
          {IDCANCEL, "Cancel", 0, BS_DEFPUSHBUTTON}}},
        {IDD_CHANGE_PASSWORD, "Change Password", 321, 142,
         {{IDC_CURRENT_PASSWORD, "", password_edit, 0},
          {IDC_NEW_PASSWORD, "", password_edit, 0},
          {IDC_CONFIRM_PASSWORD, "", password_edit, 0},
          {IDC_CHPSW_HINT, "", 0, ES_PASSWORD | WS_TABSTOP},
          {IDOK, "OK", BS_DEFPUSHBUTTON, 0},
          {IDCANCEL, "Cancel", 0, BS_DEFPUSHBUTTON}}},
        {IDD_CHECK_PASSWORD, "Korvana Password", 230, 100,
         {{IDC_TYPED_PASSWORD, "", password_edit, 0},
          {IDC_PASSWORD_HEADING, "Please enter the password for Korvana.", 0, 0},
          {IDC_HINT_BUTTON, "Hint", 0, BS_DEFPUSHBUTTON},
          {IDC_HINT_LINE, "", 0, 0},
          {IDOK, "OK", BS_DEFPUSHBUTTON, 0},
          {IDCANCEL, "Cancel", 0, BS_DEFPUSHBUTTON}}},
        {IDD_VOLUME_PASSWORD, "Korvana Password", 240, 76,
         {{IDC_TYPED_PASSWORD, "", password_edit, 0},
          {IDC_VOLUME_PROMPT, "Please enter the password.", 0, 0},
          {IDOK, "OK", BS_DEFPUSHBUTTON, 0},
          {IDC_SKIP, "Skip", 0, BS_DEFPUSHBUTTON},
          {IDCANCEL, "Cancel", 0, BS_DEFPUSHBUTTON}}},
    };
    for (const Template &t : templates) {
        SCOPED_TRACE(t.id);
        // Modeless, so the call returns at once and the window can be examined without a message
        // loop. The template comes from the test program's own resources.
        HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(t.id), nullptr, quiet_dialog, 0);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(window_text(dialog), t.caption);
        RECT size{0, 0, t.width, t.height};
        // Turns dialog units into pixels by the dialog's own font. With base units of 8 by 16
        // pixels, 272 by 159 becomes 272*8/4 = 544 by 159*16/8 = 318.
        MapDialogRect(dialog, &size);
        RECT client{};
        GetClientRect(dialog, &client);
        // A template's size is that of the client area, without caption bar and frame, so the
        // client rectangle is what must match.
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);
        for (const Control &c : t.controls) {
            SCOPED_TRACE(c.id);
            HWND control = GetDlgItem(dialog, c.id);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(window_text(control), c.text);
            DWORD style = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_STYLE));
            // Comparing with the whole mask demands all its bits: an edit with ES_PASSWORD but no
            // WS_TABSTOP fails against password_edit.
            EXPECT_EQ(style & c.styles_set, c.styles_set);
            EXPECT_EQ(style & c.styles_clear, 0u);
        }
        // A modeless dialog is ended by DestroyWindow, not EndDialog; its controls go with it.
        DestroyWindow(dialog);
    }
}

} // namespace
