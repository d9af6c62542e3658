// A dialog's keyboard through IsDialogMessageA: Tab over tab stops, arrows within a group,
// Enter to the default button as it follows the focus, Esc to IDCANCEL, and mnemonics.
#include "DialogFixture.h"

namespace user32_test {
namespace {

// Feeds keys to dialogs built from resource templates and checks where the focus lands, which
// button carries the default style and which command ids arrive. The dialog manager does the work
// between press() and those checks, so the results depend on the template's tab stops, groups and
// mnemonics. The ids in commands() pile up from one key to the next, so a test that checks several
// keys clears them in between. The button kind is a number in the low style bits and not a flag,
// which is why it is masked with BS_TYPEMASK and compared whole.
bool wears_default(HWND dialog, int id)
{
    return (GetWindowLongPtrA(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

TEST_F(DialogTest, InitDialogTrueGivesTheFirstTabStopTheFocus)
{
    HWND dialog = options();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NAME)) << "the label before it is no tab stop";
}

// FALSE from WM_INITDIALOG tells the dialog manager to leave the focus where it is; TRUE would
// make it move the focus to the first tab stop and undo the SetFocus here.
INT_PTR CALLBACK focus_setting_procedure(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    SetFocus(GetDlgItem(dialog, IDC_ITEMS));
    return FALSE;
}

TEST_F(DialogTest, InitDialogFalseKeepsTheFocusTheProcedureSet)
{
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCE(IDD_OPTIONS), nullptr, focus_setting_procedure, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_ITEMS));
    DestroyWindow(dialog);
}

TEST_F(DialogTest, TabAndShiftTabGoRoundTheTabStops)
{
    HWND dialog = options();
    ASSERT_NE(dialog, nullptr);
    // The walk starts from IDC_NAME, which has the focus after creation, and the eighth Tab comes
    // back to it, which shows the wrap. Of the radio buttons just IDC_SMALL is listed: the others
    // are reached with the arrows.
    const int forward[] = {IDC_REMEMBER, IDC_SMALL, IDC_KIND, IDC_ITEMS, IDC_APPLY, IDOK, IDCANCEL, IDC_NAME};
    for (int id : forward) {
        press(dialog, VK_TAB);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
    press_shifted(dialog, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
    // OK lies between Cancel, where the focus is now, and Apply, so stepping back once must skip
    // it.
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    press_shifted(dialog, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_APPLY) << "a disabled control is passed over";
}

TEST_F(DialogTest, ArrowsMoveWithinARadioGroupAndCheckWhatTheyReach)
{
    HWND dialog = options();
    ASSERT_NE(dialog, nullptr);
    // With TRUE as the last argument the first one is read as a window handle. Moving the focus by
    // this message lets the dialog update its default button too, which a bare SetFocus would not
    // do.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_SMALL)), TRUE);
    struct Step {
        UINT key;
        int focus;
    } steps[] = {{VK_DOWN, IDC_MEDIUM}, {VK_RIGHT, IDC_LARGE}, {VK_DOWN, IDC_SMALL}, {VK_UP, IDC_LARGE}};
    for (const Step &step : steps) {
        press(dialog, step.key);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), step.focus);
        EXPECT_EQ(IsDlgButtonChecked(dialog, step.focus), static_cast<UINT>(BST_CHECKED)) << step.focus;
    }
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, IDC_KIND), FALSE), GetDlgItem(dialog, IDC_ITEMS));
    EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, IDC_ITEMS), FALSE), GetDlgItem(dialog, IDC_APPLY))
        << "the group runs to the next WS_GROUP, buttons included";
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonWhichFollowsTheFocus)
{
    HWND dialog = options();
    ASSERT_NE(dialog, nullptr);
    press(dialog, VK_RETURN);
    EXPECT_EQ(commands(), (std::vector<int>{IDOK})) << "from the edit, the template's default";

    // Drops the IDOK of the first Enter, so that the next comparison sees one id.
    commands().clear();
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_APPLY)), TRUE);
    EXPECT_TRUE(wears_default(dialog, IDC_APPLY));
    EXPECT_FALSE(wears_default(dialog, IDOK));
    press(dialog, VK_RETURN);
    EXPECT_EQ(commands(), (std::vector<int>{IDC_APPLY}));

    // Three tabs lead from Apply over OK and Cancel to the name edit.
    press(dialog, VK_TAB);
    press(dialog, VK_TAB);
    press(dialog, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_NAME);
    EXPECT_TRUE(wears_default(dialog, IDOK)) << "off the push buttons the default goes back";
    EXPECT_FALSE(wears_default(dialog, IDC_APPLY));

    // The focus is still in the edit, so Enter goes to the id the dialog has stored, and that is
    // what this message replaces.
    SendMessageA(dialog, DM_SETDEFID, IDCANCEL, 0);
    commands().clear();
    press(dialog, VK_RETURN);
    EXPECT_EQ(commands(), (std::vector<int>{IDCANCEL}));
}

TEST_F(DialogTest, EscapeSendsCancelWithOrWithoutACancelButton)
{
    for (int id : {IDD_OPTIONS, IDD_NO_CANCEL}) {
        // The first round leaves an IDCANCEL behind; without the clear the second would compare
        // against two.
        commands().clear();
        HWND dialog = options(nullptr, id);
        ASSERT_NE(dialog, nullptr) << id;
        press(dialog, VK_ESCAPE);
        EXPECT_EQ(commands(), (std::vector<int>{IDCANCEL})) << id;
    }
}

TEST_F(DialogTest, MnemonicsPressButtonsAndLeadFromLabels)
{
    HWND dialog = options();
    ASSERT_NE(dialog, nullptr);
    // WM_SYSCHAR is how a letter arrives while Alt is held. One key both moves the focus and
    // clicks, hence the single command.
    press(dialog, 'r', WM_SYSCHAR);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_REMEMBER);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_REMEMBER), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(commands(), (std::vector<int>{IDC_REMEMBER}));

    press(dialog, 'm', WM_CHAR);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_MEDIUM) << "a button wants no characters, so a plain letter counts";

    press(dialog, 'n', WM_SYSCHAR);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_NAME) << "a label's mnemonic leads to the control after it";

    press(dialog, 'a', WM_CHAR);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_NAME) << "the edit wants its characters";
}

TEST_F(DialogTest, TabEntersAChildDialogOfDsControl)
{
    HWND dialog = options(nullptr, IDD_WITH_PAGE);
    ASSERT_NE(dialog, nullptr);
    HWND page = CreateDialogParamA(nullptr, MAKEINTRESOURCE(IDD_PAGE), dialog, ending_procedure, 0);
    ASSERT_NE(page, nullptr);
    // This style lets the search for the next tab stop go down into the page instead of taking it
    // for one control.
    EXPECT_TRUE(GetWindowLongPtrA(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_TRUE(GetWindowLongPtrA(page, GWL_STYLE) & WS_CHILD);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_NAME)), TRUE);
    press(dialog, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
    press(dialog, VK_TAB);
    // Compared by handle, because the edit is a child of the page and not of the outer dialog.
    EXPECT_EQ(GetFocus(), GetDlgItem(page, IDC_PAGE_EDIT));
    // Past the page's edit the search climbs out again and wraps to the outer dialog's first stop.
    press(dialog, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_NAME);
}

} // namespace
} // namespace user32_test
