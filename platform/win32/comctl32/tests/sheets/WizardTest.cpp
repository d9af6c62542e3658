/*
 * Opens a four-page property sheet through the fixture, as a wizard and once as a plain sheet,
 * then acts on it like a user or a program and checks what follows. A test first changes the
 * header, the page records or the script of page answers, then opens the sheet and sends clicks,
 * keys or PropSheet messages. Results are read from the current page, the button states, the list
 * of notifications each page heard and the count of times each page was made. Header and page
 * changes must come before the sheet opens, while scripted answers may change as it runs. Posted
 * messages take effect only after pump().
 */
#include "WizardFixture.h"

#include <algorithm>

namespace sheet_test {
namespace {

using Codes = std::vector<Heard>;

TEST_F(WizardTest, ButtonsStandWhereAWizard97SheetHasThem)
{
    // Help is asked for so that all five buttons exist and can be measured.
    header_.dwFlags |= PSH_HASHELP;
    ASSERT_TRUE(open_modeless());
    RECT back = rect_in_sheet(GetDlgItem(sheet_, ID_WIZBACK));
    RECT next = rect_in_sheet(GetDlgItem(sheet_, ID_WIZNEXT));
    RECT finish = rect_in_sheet(GetDlgItem(sheet_, ID_WIZFINISH));
    RECT cancel = rect_in_sheet(GetDlgItem(sheet_, IDCANCEL));
    RECT help = rect_in_sheet(GetDlgItem(sheet_, IDHELP));
    RECT client{};
    GetClientRect(sheet_, &client);
    EXPECT_EQ(back.right, next.left) << "Back and Next touch";
    EXPECT_TRUE(finish.left == next.left && finish.top == next.top && finish.right == next.right &&
                finish.bottom == next.bottom)
        << "Finish waits in Next's place";
    EXPECT_GT(cancel.left, next.right);
    // Compares two gaps: the one between Next and Cancel must be wider than the one between Cancel
    // and Help.
    EXPECT_GT(cancel.left - next.right, help.left - cancel.right) << "Cancel stands apart from Next";
    EXPECT_GT(help.left, cancel.right);
    EXPECT_LT(help.right, client.right);
    EXPECT_EQ(back.top, help.top);
    EXPECT_GT(client.bottom, back.bottom);
    EXPECT_FALSE(shown(ID_WIZFINISH));
    EXPECT_TRUE(shown(ID_WIZNEXT) && shown(ID_WIZBACK) && shown(IDCANCEL) && shown(IDHELP));
    char title[64] = {};
    GetWindowTextA(sheet_, title, sizeof title);
    EXPECT_STREQ(title, "New Volume Wizard");
}

TEST_F(WizardTest, ExteriorPagesFillThePageAreaAndInteriorPagesSitBelowTheHeader)
{
    ASSERT_TRUE(open_modeless());
    // The handle is kept because current() gives another window once Next is clicked, and the old
    // page must later be found hidden.
    HWND welcome_page = current();
    RECT exterior = rect_in_sheet(welcome_page);
    click(ID_WIZNEXT);
    RECT interior = rect_in_sheet(current());
    RECT back = rect_in_sheet(GetDlgItem(sheet_, ID_WIZBACK));
    EXPECT_EQ(exterior.left, 0);
    EXPECT_EQ(exterior.top, 0);
    EXPECT_GT(interior.top, exterior.top + 40) << "room for the title, the subtitle and the header bitmap";
    EXPECT_EQ(interior.bottom, exterior.bottom);
    EXPECT_LT(exterior.bottom, back.top);
    EXPECT_FALSE(IsWindowVisible(welcome_page));
    EXPECT_TRUE(IsWindowVisible(current()));
    EXPECT_TRUE(IsChild(current(), GetFocus())) << "the new page's first control has the focus";
}

// The four counts follow page order. Only the first page is made on opening, and the second is
// made once although it is shown twice, so going back hides a page and keeps its window.
TEST_F(WizardTest, PagesAreMadeWhenFirstShown)
{
    ASSERT_TRUE(open_modeless());
    EXPECT_EQ(script().made, (std::array<int, 4>{1, 0, 0, 0}));
    click(ID_WIZNEXT);
    click(ID_WIZBACK);
    click(ID_WIZNEXT);
    EXPECT_EQ(script().made, (std::array<int, 4>{1, 1, 0, 0}));
}

TEST_F(WizardTest, NextAsksTheLeavingPageThenTheEnteringOne)
{
    ASSERT_TRUE(open_modeless());
    // Drops what opening the sheet recorded, so the comparison below covers this one click.
    script().heard.clear();
    click(ID_WIZNEXT);
    // The order matters: the leaving page answers PSN_WIZNEXT and then PSN_KILLACTIVE before the
    // entering page hears anything, so either answer can still stop the move.
    EXPECT_EQ(script().heard, (Codes{{welcome, PSN_WIZNEXT}, {welcome, PSN_KILLACTIVE}, {name, PSN_SETACTIVE}}));
    EXPECT_EQ(current_index(), name);
}

TEST_F(WizardTest, APageThatAnswersMinusOneToSetActiveIsPassedOverBothWays)
{
    script().pages[options].set_active = -1;
    ASSERT_TRUE(open_modeless());
    click(ID_WIZNEXT);
    // The first click reaches the name page. The second tries the options page, is turned away and
    // carries on to the last page.
    click(ID_WIZNEXT);
    EXPECT_EQ(current_index(), done);
    script().heard.clear();
    click(ID_WIZBACK);
    EXPECT_EQ(current_index(), name);
    // The options page hears PSN_SETACTIVE on the way back but no PSN_KILLACTIVE, since a page
    // that declined was never active. The search goes on in the direction of travel, so it ends on
    // the name page.
    EXPECT_EQ(script().heard, (Codes{{done, PSN_WIZBACK},
                                     {done, PSN_KILLACTIVE},
                                     {options, PSN_SETACTIVE},
                                     {name, PSN_SETACTIVE}}));
}

TEST_F(WizardTest, SetActiveMayNameAnotherPageByItsTemplate)
{
    // The answer is a template id, neither 0 nor -1, so a single Next from the first page ends on
    // the last one.
    script().pages[name].set_active = IDD_DONE;
    ASSERT_TRUE(open_modeless());
    click(ID_WIZNEXT);
    EXPECT_EQ(current_index(), done);
}

TEST_F(WizardTest, WizNextDecidesWhereTheWizardGoes)
{
    struct Case {
        const char *what;
        LRESULT answer;
        int lands_on;
        bool leaving_page_asked_to_let_go;
    };
    // On the name page, 0 leads to options, -1 stays put, and IDD_DONE skips options. The last
    // column tells whether PSN_KILLACTIVE was sent: a -1 stops the move before the page is asked
    // to let go.
    for (const Case &c : {Case{"0 goes to the next page", 0, options, true},
                          Case{"-1 keeps the user on the page", -1, name, false},
                          Case{"a template id jumps to its page", IDD_DONE, done, true}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        script().pages[name].wiz_next = c.answer;
        ASSERT_TRUE(open_modeless());
        // This click only brings the wizard to the name page. The record is then cleared so that
        // the second click, the one under test, is judged alone.
        click(ID_WIZNEXT);
        script().heard.clear();
        click(ID_WIZNEXT);
        EXPECT_EQ(current_index(), c.lands_on);
        bool asked = std::count(script().heard.begin(), script().heard.end(), Heard{name, PSN_KILLACTIVE}) > 0;
        EXPECT_EQ(asked, c.leaving_page_asked_to_let_go);
        DestroyWindow(sheet_);
    }
}

TEST_F(WizardTest, KillActiveRefusingKeepsThePage)
{
    script().pages[name].kill_active = TRUE;
    ASSERT_TRUE(open_modeless());
    click(ID_WIZNEXT);
    click(ID_WIZNEXT);
    click(ID_WIZBACK);
    EXPECT_EQ(current_index(), name);
    // A refusal comes before the next page is made, so the options page has no window even after
    // Next was tried.
    EXPECT_EQ(script().made[options], 0);
}

TEST_F(WizardTest, FinishRefusedThenAccepted)
{
    script().pages[done].buttons = PSWIZB_BACK | PSWIZB_FINISH;
    script().pages[done].wiz_finish = TRUE;
    ASSERT_TRUE(open_modeless());
    for (int i = 0; i < 3; ++i)
        click(ID_WIZNEXT);
    ASSERT_EQ(current_index(), done);
    ASSERT_TRUE(shown(ID_WIZFINISH) && enabled(ID_WIZFINISH));
    click(ID_WIZFINISH);
    EXPECT_EQ(current_index(), done) << "a non-zero answer refuses";
    // The script is read again at each press, so the same open sheet can refuse first and accept
    // later.
    script().pages[done].wiz_finish = FALSE;
    script().heard.clear();
    click(ID_WIZFINISH);
    EXPECT_EQ(current(), nullptr) << "a modeless sheet that has ended has no page";
    // Accepting Finish sends this one notification: no PSN_KILLACTIVE before it and no PSN_RESET
    // after it.
    EXPECT_EQ(script().heard, (Codes{{done, PSN_WIZFINISH}}));
}

TEST_F(WizardTest, CancelRefusedByQueryCancelThenResetsEveryPageMade)
{
    script().pages[name].query_cancel = TRUE;
    ASSERT_TRUE(open_modeless());
    click(ID_WIZNEXT);
    click(IDCANCEL);
    EXPECT_EQ(current_index(), name);
    script().pages[name].query_cancel = FALSE;
    script().heard.clear();
    click(IDCANCEL);
    EXPECT_EQ(current(), nullptr);
    // Only the current page is asked whether cancelling is allowed. Then the pages that were made
    // are reset in page order; options and done were never shown and hear nothing.
    EXPECT_EQ(script().heard, (Codes{{name, PSN_QUERYCANCEL}, {welcome, PSN_RESET}, {name, PSN_RESET}}));
}

TEST_F(WizardTest, CloseIsCancel)
{
    ASSERT_TRUE(open_modeless());
    SendMessageA(sheet_, WM_CLOSE, 0, 0);
    pump();
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(script().heard.back(), (Heard{welcome, PSN_RESET}));
}

TEST_F(WizardTest, WizardButtonsArePostedAndShownWhenServed)
{
    struct Case {
        DWORD flags;
        bool back, next_shown, next_enabled, finish_shown, finish_enabled;
        int default_id;
    };
    // Each row gives the flags, the state expected of Back, Next and Finish, and the default
    // button. With PSWIZB_BACK alone, Next is disabled but stays visible and stays the default;
    // either Finish flag puts Finish in its place, enabled or not.
    for (const Case &c : {Case{PSWIZB_NEXT, false, true, true, false, false, ID_WIZNEXT},
                          Case{PSWIZB_BACK, true, true, false, false, false, ID_WIZNEXT},
                          Case{PSWIZB_BACK | PSWIZB_FINISH, true, false, false, true, true, ID_WIZFINISH},
                          Case{PSWIZB_BACK | PSWIZB_DISABLEDFINISH, true, false, false, true, false, ID_WIZFINISH}}) {
        SCOPED_TRACE(c.flags);
        SetUp();
        ASSERT_TRUE(open_modeless());
        PropSheet_SetWizButtons(sheet_, c.flags);
        // The macro posts its message, so the buttons must still be as they were on opening until
        // pump() runs.
        EXPECT_TRUE(enabled(ID_WIZBACK) && shown(ID_WIZNEXT) && !shown(ID_WIZFINISH)) << "not yet served";
        pump();
        EXPECT_EQ(enabled(ID_WIZBACK), c.back);
        EXPECT_EQ(shown(ID_WIZNEXT), c.next_shown);
        // Enabled counts only together with shown, because the state of a hidden button is not
        // part of what is promised.
        EXPECT_EQ(shown(ID_WIZNEXT) && enabled(ID_WIZNEXT), c.next_enabled);
        EXPECT_EQ(shown(ID_WIZFINISH), c.finish_shown);
        EXPECT_EQ(shown(ID_WIZFINISH) && enabled(ID_WIZFINISH), c.finish_enabled);
        // DM_GETDEFID puts the id in the low word and a marker in the high word, so the whole
        // result would not compare equal.
        EXPECT_EQ(LOWORD(SendMessageA(sheet_, DM_GETDEFID, 0, 0)), c.default_id);
        DestroyWindow(sheet_);
    }
}

TEST_F(WizardTest, HelpIsThereWhenTheSheetOrAPageAsksAndPressingItTellsThePage)
{
    ASSERT_TRUE(open_modeless());
    EXPECT_EQ(GetDlgItem(sheet_, IDHELP), nullptr);
    DestroyWindow(sheet_);
    // The flag is on the second page while the first is showing: one page asking is enough for the
    // button to exist, and the press still goes to the page on view.
    pages_[name].dwFlags |= PSP_HASHELP;
    ASSERT_TRUE(open_modeless());
    ASSERT_TRUE(shown(IDHELP));
    script().heard.clear();
    click(IDHELP);
    EXPECT_EQ(script().heard, (Codes{{welcome, PSN_HELP}}));
}

TEST_F(WizardTest, WizardHasFinishShowsFinishBesideNext)
{
    header_.dwFlags |= PSH_WIZARDHASFINISH;
    ASSERT_TRUE(open_modeless());
    RECT next = rect_in_sheet(GetDlgItem(sheet_, ID_WIZNEXT));
    RECT finish = rect_in_sheet(GetDlgItem(sheet_, ID_WIZFINISH));
    EXPECT_GT(finish.left, next.right);
    // Finish has its own place here, so PSWIZB_NEXT disables it without hiding it, unlike in a
    // sheet without this flag.
    PropSheet_SetWizButtons(sheet_, PSWIZB_NEXT);
    pump();
    EXPECT_TRUE(shown(ID_WIZNEXT) && shown(ID_WIZFINISH));
    EXPECT_FALSE(enabled(ID_WIZFINISH));
}

TEST_F(WizardTest, FinishTextHidesBackAndNext)
{
    ASSERT_TRUE(open_modeless());
    // This message is sent rather than posted, so the checks follow without pump().
    PropSheet_SetFinishText(sheet_, "&Format");
    char text[32] = {};
    GetWindowTextA(GetDlgItem(sheet_, ID_WIZFINISH), text, sizeof text);
    EXPECT_STREQ(text, "&Format");
    EXPECT_TRUE(shown(ID_WIZFINISH) && enabled(ID_WIZFINISH));
    EXPECT_FALSE(shown(ID_WIZBACK) || shown(ID_WIZNEXT));
}

TEST_F(WizardTest, ButtonsCanBeDisabledAndRenamedByTheProgram)
{
    ASSERT_TRUE(open_modeless());
    EnableWindow(GetDlgItem(sheet_, ID_WIZNEXT), FALSE);
    SetDlgItemTextA(sheet_, IDCANCEL, "Close");
    // Both routes are tried, the click on the control and the posted press, since either could
    // overlook the disabled state.
    click(ID_WIZNEXT);
    PropSheet_PressButton(sheet_, PSBTN_NEXT);
    pump();
    EXPECT_EQ(current_index(), welcome) << "a disabled button does nothing, clicked or pressed";
}

TEST_F(WizardTest, EnterPressesTheDefaultButton)
{
    script().pages[options].buttons = PSWIZB_BACK | PSWIZB_FINISH;
    ASSERT_TRUE(open_modeless());
    click(ID_WIZNEXT);
    // The key goes to the window with the focus, so the focus has to be inside the page for this
    // test to mean anything.
    ASSERT_TRUE(IsChild(current(), GetFocus()));
    press_key(VK_RETURN);
    EXPECT_EQ(current_index(), options) << "Enter in the name's edit is Next";
    script().heard.clear();
    press_key(VK_RETURN);
    EXPECT_EQ(script().heard.front(), (Heard{options, PSN_WIZFINISH})) << "once Finish stands in Next's place";
    EXPECT_EQ(current(), nullptr);
}

TEST_F(WizardTest, EscapeCancels)
{
    ASSERT_TRUE(open_modeless());
    click(ID_WIZNEXT);
    press_key(VK_ESCAPE);
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(script().heard.back(), (Heard{name, PSN_RESET}));
}

TEST_F(WizardTest, PressButtonIsPostedAndActsAsAClick)
{
    ASSERT_TRUE(open_modeless());
    PropSheet_PressButton(sheet_, PSBTN_NEXT);
    // Nothing moves until the posted message is served.
    EXPECT_EQ(current_index(), welcome);
    pump();
    EXPECT_EQ(current_index(), name);
    PropSheet_PressButton(sheet_, PSBTN_BACK);
    pump();
    EXPECT_EQ(current_index(), welcome);
}

TEST_F(WizardTest, SetCurSelByIndexHandleAndId)
{
    ASSERT_TRUE(open_modeless());
    // With a null page handle the index decides. Index 2 is reached directly from page 0, without
    // passing the page between.
    EXPECT_TRUE(PropSheet_SetCurSel(sheet_, nullptr, 2));
    EXPECT_EQ(current_index(), options);
    EXPECT_TRUE(PropSheet_SetCurSelByID(sheet_, IDD_NAME));
    EXPECT_EQ(current_index(), name);
    // An unknown id and an index past the four pages both give FALSE and leave the current page in
    // place.
    EXPECT_FALSE(PropSheet_SetCurSelByID(sheet_, IDD_MISSING));
    EXPECT_FALSE(PropSheet_SetCurSel(sheet_, nullptr, 9));
    EXPECT_EQ(current_index(), name);
}

TEST_F(WizardTest, StartPageIsHonoured)
{
    // pStartPage shares its storage with the numeric start index, and this flag is what makes it
    // be read as a template name.
    header_.dwFlags |= PSH_USEPSTARTPAGE;
    header_.pStartPage = MAKEINTRESOURCE(IDD_OPTIONS);
    ASSERT_TRUE(open_modeless());
    EXPECT_EQ(current_index(), options);
}

TEST_F(WizardTest, SetTitleRenamesTheSheet)
{
    ASSERT_TRUE(open_modeless());
    PropSheet_SetTitle(sheet_, 0, "Format Volume");
    char title[64] = {};
    GetWindowTextA(sheet_, title, sizeof title);
    EXPECT_STREQ(title, "Format Volume");
    // PSH_PROPTITLE adds the word to the given text, so "Volume" becomes "Volume Properties"; with
    // 0 the text is used as it is.
    PropSheet_SetTitle(sheet_, PSH_PROPTITLE, "Volume");
    GetWindowTextA(sheet_, title, sizeof title);
    EXPECT_STREQ(title, "Volume Properties");
}

TEST_F(WizardTest, CancelToCloseDisablesCancel)
{
    ASSERT_TRUE(open_modeless());
    PropSheet_CancelToClose(sheet_);
    pump();
    EXPECT_FALSE(enabled(IDCANCEL));
    SendMessageA(sheet_, WM_CLOSE, 0, 0);
    pump();
    EXPECT_NE(current(), nullptr) << "Close is Cancel, and Cancel is disabled";
}

TEST_F(WizardTest, APageWithoutItsTemplateFailsTheSheetAndLeavesNothing)
{
    for (bool as_handles : {false, true}) {
        SCOPED_TRACE(as_handles ? "pages given as handles" : "pages given as records");
        SetUp();
        pages_[done].pszTemplate = MAKEINTRESOURCE(IDD_MISSING);
        std::vector<HPROPSHEETPAGE> handles;
        if (as_handles) {
            for (const PROPSHEETPAGEA &page : pages_)
                handles.push_back(CreatePropertySheetPageA(&page));
            EXPECT_EQ(handles.back(), nullptr);
            // phpage shares its storage with the pointer to the page records, so the flag has to
            // be cleared for the array to be read as handles.
            header_.dwFlags &= ~PSH_PROPSHEETPAGE;
            header_.phpage = handles.data();
        }
        // Records can be used again, so the failure is checked for a modeless and for a modal
        // sheet.
        for (DWORD modeless : {DWORD{PSH_MODELESS}, DWORD{0}}) {
            header_.dwFlags = (header_.dwFlags & ~PSH_MODELESS) | modeless;
            EXPECT_EQ(PropertySheetA(&header_), -1);
            // The handles went with the first attempt; the second sees none of them again.
            if (as_handles)
                break;
        }
        // One bad template stops the sheet before any page is made, even those whose templates
        // exist.
        EXPECT_EQ(script().made, (std::array<int, 4>{}));
        TearDown();
    }
}

TEST_F(WizardTest, ModalWizardRunsItsOwnLoopAndDisablesItsOwner)
{
    HWND owner = CreateWindowExA(0, "Static", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    header_.dwFlags &= ~PSH_MODELESS;
    header_.hwndParent = owner;
    script().watched = owner;
    script().pages[done].buttons = PSWIZB_FINISH;
    // PropertySheetA does not return until the wizard ends, so the presses have to come from the
    // pages. Three Nexts lead from welcome over name and options to done, which then presses
    // Finish.
    script().pages[welcome].presses = {PSBTN_NEXT, PSBTN_NEXT, PSBTN_NEXT};
    script().pages[done].presses = {PSBTN_FINISH};
    EXPECT_EQ(PropertySheetA(&header_), 1);
    EXPECT_TRUE(script().watched_was_disabled);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again";
    EXPECT_EQ(script().heard.back(), (Heard{done, PSN_WIZFINISH}));

    // Starts from an empty script, so the second run has no presses or records left from the
    // first. Finish gave 1 and Cancel gives 0.
    script() = {};
    script().pages[welcome].presses = {PSBTN_CANCEL};
    EXPECT_EQ(PropertySheetA(&header_), 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST_F(WizardTest, PlainSheetAppliesEveryPageOnOk)
{
    // Assigning the flags, instead of adding to them, drops the wizard style the fixture set.
    header_.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
    header_.pszCaption = "Volume";
    header_.dwFlags |= PSH_PROPTITLE;
    ASSERT_TRUE(open_modeless());
    char title[64] = {};
    GetWindowTextA(sheet_, title, sizeof title);
    EXPECT_STREQ(title, "Volume Properties");
    EXPECT_FALSE(enabled(ID_APPLY_NOW));
    PropSheet_Changed(sheet_, current());
    EXPECT_TRUE(enabled(ID_APPLY_NOW));
    PropSheet_UnChanged(sheet_, current());
    EXPECT_FALSE(enabled(ID_APPLY_NOW));
    PropSheet_SetCurSel(sheet_, nullptr, 1);
    script().heard.clear();
    click(IDOK);
    // Only the page being left hears PSN_KILLACTIVE. PSN_APPLY then goes to the two pages that
    // were made, in page order, although welcome is no longer showing.
    EXPECT_EQ(script().heard, (Codes{{name, PSN_KILLACTIVE}, {welcome, PSN_APPLY}, {name, PSN_APPLY}}));
    EXPECT_EQ(current(), nullptr);
}

} // namespace
} // namespace sheet_test
