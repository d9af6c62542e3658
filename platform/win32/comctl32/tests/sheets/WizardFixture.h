// A four-page Wizard97 sheet of data/Wizard.rc whose pages answer their notifications from a
// script and write down what they hear, page by page.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "data/WizardIds.h"
#include "win32/user32/Backing.h"
#include "win32/user32/WindowModel.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace sheet_test {

// The values index page_templates, Script::pages, Script::made and pages_ alike, so their order
// must stay that of the templates.
enum Page : int { welcome = 0, name = 1, options = 2, done = 3 };
constexpr std::array<int, 4> page_templates{IDD_WELCOME, IDD_NAME, IDD_OPTIONS, IDD_DONE};

struct Heard {
    int page;
    UINT code;
    bool operator==(const Heard &) const = default;
};

// What a page answers; zero everywhere lets the wizard go its way.
struct PageScript {
    LRESULT set_active = 0;
    LRESULT kill_active = 0;
    LRESULT wiz_next = 0;
    LRESULT wiz_back = 0;
    LRESULT wiz_finish = 0;
    LRESULT query_cancel = 0;
    DWORD buttons = 0;              // posted with PSM_SETWIZBUTTONS on PSN_SETACTIVE when set
    std::vector<WPARAM> presses;    // posted with PSM_PRESSBUTTON on its first PSN_SETACTIVE
};

struct Script {
    std::array<PageScript, 4> pages;
    std::vector<Heard> heard;
    std::array<int, 4> made{};
    HWND watched = nullptr; // a window whose being disabled meanwhile is written down
    bool watched_was_disabled = false;
};

// The window procedure is a plain callback with no fixture pointer, so both sides meet in this one
// object. SetUp replaces its contents before each test.
inline Script &script()
{
    static Script current;
    return current;
}

// A code without a field of its own gets zero, though page_procedure still writes it down.
inline LRESULT answer_of(const PageScript &page, UINT code)
{
    switch (code) {
    case PSN_SETACTIVE:
        return page.set_active;
    case PSN_KILLACTIVE:
        return page.kill_active;
    case PSN_WIZNEXT:
        return page.wiz_next;
    case PSN_WIZBACK:
        return page.wiz_back;
    case PSN_WIZFINISH:
        return page.wiz_finish;
    case PSN_QUERYCANCEL:
        return page.query_cancel;
    default:
        return 0;
    }
}

inline INT_PTR CALLBACK page_procedure(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // At creation lParam points to the page's PROPSHEETPAGEA, whose own lParam SetUp filled
        // with the page index. Keeping it in DWLP_USER lets later notifications and
        // current_index() tell which page a window is.
        auto index = reinterpret_cast<const PROPSHEETPAGEA *>(lParam)->lParam;
        SetWindowLongPtrA(page, DWLP_USER, index);
        ++script().made[static_cast<std::size_t>(index)];
        return TRUE;
    }
    if (message != WM_NOTIFY)
        return FALSE;
    auto index = static_cast<int>(GetWindowLongPtrA(page, DWLP_USER));
    UINT code = reinterpret_cast<const NMHDR *>(lParam)->code;
    script().heard.push_back({index, code});
    // The state is sampled at each notification and the flag stays set, so a window enabled again
    // before the test looks is still caught.
    if (script().watched && !IsWindowEnabled(script().watched))
        script().watched_was_disabled = true;
    PageScript &page_script = script().pages[static_cast<std::size_t>(index)];
    HWND sheet = GetParent(page);
    // The button states are posted ahead of the presses, so a scripted press finds them already
    // applied.
    if (code == PSN_SETACTIVE && page_script.buttons)
        PropSheet_SetWizButtons(sheet, page_script.buttons);
    // Taking the list out leaves it empty. Otherwise a page reached again, say by Next and then
    // Back, would press its buttons anew and could loop.
    if (code == PSN_SETACTIVE)
        for (WPARAM pressed : std::exchange(page_script.presses, {}))
            PropSheet_PressButton(sheet, pressed);
    // A dialog procedure's return value only says that the message was handled; the sheet reads
    // the answer itself from DWLP_MSGRESULT. With wiz_next at -1, for example, PSN_WIZNEXT keeps
    // the wizard on its page.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, answer_of(page_script, code));
    return TRUE;
}

// The size is taken before the lock is released on return.
inline std::size_t windows_of_this_thread()
{
    auto lock = win32::ui::lock_model();
    return win32::ui::WindowModel::instance().windows_of_thread(GetCurrentThreadId()).size();
}

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script() = {};
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            PROPSHEETPAGEA &page = pages_[i];
            page.dwSize = sizeof page;
            page.dwFlags = PSP_USEHEADERTITLE | PSP_USEHEADERSUBTITLE;
            page.hInstance = GetModuleHandleA(nullptr);
            page.pszTemplate = MAKEINTRESOURCE(page_templates[i]);
            page.pfnDlgProc = page_procedure;
            page.lParam = static_cast<LPARAM>(i);
            page.pszHeaderTitle = "Volume name";
            page.pszHeaderSubTitle = "Name the volume as Explorer should show it.";
        }
        // Plain assignment drops the two header title flags set in the loop, so the title strings
        // are ignored on the first and last pages.
        pages_[welcome].dwFlags = PSP_HIDEHEADER;
        pages_[done].dwFlags = PSP_HIDEHEADER;
        pages_[options].pszHeaderTitle = MAKEINTRESOURCE(IDS_OPTIONS_TITLE);
        header_.dwSize = sizeof header_;
        // PSH_PROPSHEETPAGE has ppsp read as an array of pages rather than handles. PSH_MODELESS
        // makes PropertySheetA return the sheet's window at once, which open_modeless() relies on.
        header_.dwFlags = PSH_WIZARD97 | PSH_HEADER | PSH_WATERMARK | PSH_PROPSHEETPAGE | PSH_MODELESS;
        header_.hInstance = GetModuleHandleA(nullptr);
        header_.pszCaption = MAKEINTRESOURCE(IDS_CAPTION);
        header_.nPages = static_cast<UINT>(pages_.size());
        header_.ppsp = pages_.data();
        header_.pszbmWatermark = MAKEINTRESOURCE(IDB_WATERMARK);
        header_.pszbmHeader = MAKEINTRESOURCE(IDB_HEADER);
        // Counted before a sheet exists, as the baseline for TearDown.
        windows_before_ = windows_of_this_thread();
    }

    void TearDown() override
    {
        // A test may have closed its sheet or never opened one; IsWindow is false for null too.
        if (IsWindow(sheet_))
            DestroyWindow(sheet_);
        pump();
        EXPECT_EQ(windows_of_this_thread(), windows_before_);
    }

    HWND open_modeless()
    {
        sheet_ = reinterpret_cast<HWND>(PropertySheetA(&header_));
        // Scripted presses are carried out here, so the sheet may already be on a later page when
        // this returns.
        pump();
        return sheet_;
    }

    static void pump()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    // A person's click on one of the sheet's buttons.
    void click(int id)
    {
        SendMessageA(GetDlgItem(sheet_, id), BM_CLICK, 0, 0);
        pump();
    }

    // A key pressed on the focused control, through the sheet's IsDialogMessageA as its loop runs it.
    void press_key(UINT key)
    {
        win32::ui::deliver_input(GetFocus(), WM_KEYDOWN, key, 0);
        MSG taken;
        // A true result means the message has already been processed, so dispatching it again
        // would handle the key twice.
        while (PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(sheet_, &taken)) {
                TranslateMessage(&taken);
                DispatchMessageA(&taken);
            }
    }

    HWND current() const { return PropSheet_GetCurrentPageHwnd(sheet_); }

    // Gives -1 when the sheet has no current page.
    int current_index() const
    {
        HWND page = current();
        return page ? static_cast<int>(GetWindowLongPtrA(page, DWLP_USER)) : -1;
    }

    RECT rect_in_sheet(HWND window) const
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        // The rectangle is mapped as two points, from screen to the sheet's client coordinates.
        MapWindowPoints(nullptr, sheet_, reinterpret_cast<POINT *>(&rect), 2);
        return rect;
    }

    // IsWindowVisible also needs every parent visible, so a button of a hidden sheet counts as not
    // shown.
    bool shown(int id) const { return IsWindowVisible(GetDlgItem(sheet_, id)); }
    bool enabled(int id) const { return IsWindowEnabled(GetDlgItem(sheet_, id)); }

    std::array<PROPSHEETPAGEA, 4> pages_{};
    PROPSHEETHEADERA header_{};
    HWND sheet_ = nullptr;

private:
    std::size_t windows_before_ = 0;
};

} // namespace sheet_test
