// Setting up the application password and the activity log's: the refusals in their order, what
// is stored where, the cancel question, and a store that cannot keep the password.
#include "PasswordDialogFixture.h"

#include "app/AppPsw.h"

#include <filesystem>

namespace app::testing {
namespace {

// Plays scripted steps against a modal CAppPsw and then checks what it left behind: its return
// code, the messages shown, the password slot and the hint value. The script is queued before
// DoModal, and the dialog's mode picks the application password or the activity log's, each with
// its own slot and hint value. Refusals and failed writes must leave the dialog open, so those
// scripts go on past the first OK with a look at the dialog and a way to close it.
class SettingUpAPassword : public PasswordDialogs {
protected:
    // The steps are handed over before DoModal because that call returns only once the dialog has
    // closed; after it, nothing could drive the dialog.
    INT_PTR run(CAppPsw &dialog, std::deque<Step> steps)
    {
        person_does(std::move(steps));
        return dialog.DoModal();
    }
    // Returns the steps unplayed, so a test can put a look at the untouched dialog in front, or
    // add what happens after the OK behind.
    static std::deque<Step> enter(const char *password, const char *confirmation, const char *hint)
    {
        return {type(IDC_NEW_PASSWORD, password), type(IDC_CONFIRM_PASSWORD, confirmation),
                type(IDC_APPPSW_HINT, hint), click(IDOK)};
    }
};

// Each row plays two entries into one dialog: the refused one, then a valid one that must close it
// with IDOK.
TEST_F(SettingUpAPassword, EachRefusalKeepsTheDialogOpenUntilAnEntryPasses)
{
    struct Case {
        const char *what;
        int mode;
        const char *password, *confirmation, *hint;
        UINT refusal;
    };
    // Rows with two faults fix the order of the checks. An empty password with "x" as confirmation
    // and no hint breaks three rules, yet only IDS_ENTER_PASSWORD may appear. The log rows leave
    // the hint empty and still get the password's refusal, never the hint's.
    const Case cases[] = {
        {"empty password, empty confirmation", PASSWORD_MODE_APPLICATION, "", "", "a hint", IDS_ENTER_PASSWORD},
        {"empty password before empty hint", PASSWORD_MODE_APPLICATION, "", "x", "", IDS_ENTER_PASSWORD},
        {"empty hint before mismatch", PASSWORD_MODE_APPLICATION, "Secret1", "other", "", IDS_ENTER_HINT},
        {"mismatch", PASSWORD_MODE_APPLICATION, "Secret1", "Secret2", "a hint", IDS_PASSWORD_MISMATCH},
        {"letter case differs", PASSWORD_MODE_APPLICATION, "Secret1", "secret1", "a hint", IDS_PASSWORD_MISMATCH},
        {"log: empty password", PASSWORD_MODE_ACTIVITY_LOG, "", "", "", IDS_ENTER_PASSWORD},
        {"log: mismatch", PASSWORD_MODE_ACTIVITY_LOG, "LogPass", "LogPasS", "", IDS_PASSWORD_MISMATCH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The message sink is one shared instance, so without this a row would also find the
        // messages of the rows before it.
        win32::ui::MessageSink::instance().clear();
        CAppPsw dialog(passwords);
        dialog.m_Mode = c.mode;
        std::string typed_after_refusal;
        std::deque<Step> steps = enter(c.password, c.confirmation, c.hint);
        // This must run between the refused OK and the valid entry, which overwrites the
        // confirmation field.
        steps.push_back([&](HWND d) { typed_after_refusal = item_text(d, IDC_CONFIRM_PASSWORD); });
        for (Step &step : enter("Right1", "Right1", "right hint"))
            steps.push_back(step);
        EXPECT_EQ(run(dialog, steps), IDOK);
        EXPECT_FALSE(person_ran_out());
        // The list holds exactly one message, so the valid entry that followed added none.
        EXPECT_EQ(shown_texts(), strings({c.refusal}));
        EXPECT_EQ(typed_after_refusal, c.confirmation) << "the fields stay as typed";
        EXPECT_TRUE(dialog.m_PasswordSet);
    }
}

TEST_F(SettingUpAPassword, TheApplicationPasswordGoesToItsSlotAndTheHintBesideIt)
{
    // The mode is left as constructed, so this test also pins the application password as the
    // default.
    CAppPsw dialog(passwords);
    std::string heading;
    std::deque<Step> steps = enter("Tr0ub4dor", "Tr0ub4dor", "the horse");
    steps.push_front([&](HWND d) { heading = item_text(d, IDC_PASSWORD_HEADING); });
    EXPECT_EQ(run(dialog, steps), IDOK);
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_EQ(heading, "Please set up the password for Korvana.");
    EXPECT_TRUE(dialog.m_PasswordSet);
    EXPECT_EQ(stored_slot(SLOT_APPL_PASSWORD), "Tr0ub4dor");
    EXPECT_EQ(stored_slot(SLOT_LOG_PASSWORD), "");
    EXPECT_EQ(hint_value("PassWordAns"), "the horse");
    // "<missing>" means the value was never written, unlike an empty hint, which reads back as "".
    EXPECT_EQ(hint_value("LogPassWordAns"), "<missing>");
}

TEST_F(SettingUpAPassword, TheLogPasswordTakesAnEmptyHintAndLeavesTheApplicationPassword)
{
    // The application password and hint are filled in first, so that a write to the wrong slot or
    // value would show.
    ASSERT_TRUE(passwords.SetApplPassword("ApplOnly"));
    set_hint_value("PassWordAns", "appl hint");
    CAppPsw dialog(passwords);
    dialog.m_Mode = PASSWORD_MODE_ACTIVITY_LOG;
    std::string heading;
    std::deque<Step> steps = enter("LogPass", "LogPass", "");
    steps.push_front([&](HWND d) { heading = item_text(d, IDC_PASSWORD_HEADING); });
    EXPECT_EQ(run(dialog, steps), IDOK);
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_EQ(heading, "Please set up the password for Activity Log.");
    EXPECT_EQ(stored_slot(SLOT_LOG_PASSWORD), "LogPass");
    EXPECT_EQ(stored_slot(SLOT_APPL_PASSWORD), "ApplOnly");
    // The empty hint is written as an empty value rather than skipped; a skipped one would read
    // "<missing>".
    EXPECT_EQ(hint_value("LogPassWordAns"), "");
    EXPECT_EQ(hint_value("PassWordAns"), "appl hint");
}

// The dialogs set no rule on characters; the slot's limit is the only one on length.
TEST_F(SettingUpAPassword, AnyTextTheSlotHoldsIsStoredAsTyped)
{
    // Bytes outside ASCII, spaces at both ends, quotes, a tab and a backslash must come back
    // unchanged, and 255 characters fill the slot exactly.
    const std::string passwords_typed[] = {"p\xC3\xA4ssw\xC3\xB6rd \xE2\x82\xAC", " leading and trailing ",
                                           std::string(255, 'z'), "\"quoted\"\t\\"};
    for (const std::string &password : passwords_typed) {
        SCOPED_TRACE(password);
        win32::ui::MessageSink::instance().clear();
        CAppPsw dialog(passwords);
        EXPECT_EQ(run(dialog, enter(password.c_str(), password.c_str(), "hint")), IDOK);
        EXPECT_TRUE(shown_texts().empty());
        EXPECT_EQ(stored_slot(SLOT_APPL_PASSWORD), password);
    }
}

TEST_F(SettingUpAPassword, TheFocusStartsInThePasswordAndTypedKeysReachIt)
{
    CAppPsw dialog(passwords);
    int focused = 0;
    // The focus is read in the first step, since key_in moves it to the edit it types into. Keys
    // go in as single WM_CHAR messages, where type sets the whole text at once.
    EXPECT_EQ(run(dialog, {[&](HWND) { focused = GetDlgCtrlID(GetFocus()); }, key_in(IDC_NEW_PASSWORD, "Keyed9"),
                           key_in(IDC_CONFIRM_PASSWORD, "Keyed9"), key_in(IDC_APPPSW_HINT, "typed"), click(IDOK)}),
              IDOK);
    EXPECT_EQ(focused, IDC_NEW_PASSWORD);
    EXPECT_EQ(stored_slot(SLOT_APPL_PASSWORD), "Keyed9");
    EXPECT_EQ(hint_value("PassWordAns"), "typed");
}

TEST_F(SettingUpAPassword, CancellingTheApplicationPasswordAsksFirst)
{
    // The first Cancel is answered No and must leave the dialog open; the second is answered Yes
    // and closes it.
    answer_with({IDNO, IDYES});
    CAppPsw dialog(passwords);
    bool open_after_no = false;
    EXPECT_EQ(run(dialog, {type(IDC_NEW_PASSWORD, "half typed"), click(IDCANCEL),
                           [&](HWND d) { open_after_no = IsWindow(d); }, click(IDCANCEL)}),
              IDCANCEL);
    EXPECT_TRUE(open_after_no);
    // Stops the test here if a question is missing, because the next lines index into the list.
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].text, program_string(IDS_CONFIRM_CANCEL_PASSWORD_SETUP));
    // The masks keep only the button set and the icon, so other style bits do not matter to the
    // comparison.
    EXPECT_EQ(shown()[0].style & (MB_TYPEMASK | MB_ICONMASK), UINT(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_FALSE(dialog.m_PasswordSet);
    EXPECT_EQ(stored_slot(SLOT_APPL_PASSWORD), "");
    EXPECT_EQ(hint_value("PassWordAns"), "<missing>");
}

TEST_F(SettingUpAPassword, CancellingTheLogPasswordClosesAtOnce)
{
    CAppPsw dialog(passwords);
    dialog.m_Mode = PASSWORD_MODE_ACTIVITY_LOG;
    EXPECT_EQ(run(dialog, {type(IDC_NEW_PASSWORD, "LogPass"), click(IDCANCEL)}), IDCANCEL);
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_FALSE(dialog.m_PasswordSet);
}

// The log password also keys the log file and holds at most 63 characters; the application
// password fills at most its 255-character slot.
TEST_F(SettingUpAPassword, APasswordTheStoreCannotKeepIsReportedAndNothingIsWritten)
{
    struct Case {
        int mode;
        std::string password;
        int slot;
        const char *hint_name;
    };
    // Each password is one character over its limit: 256 against 255, and 64 against 63. The 64
    // characters would fit a 255-character slot, so that row proves the log password's own limit.
    const Case cases[] = {
        {PASSWORD_MODE_APPLICATION, std::string(256, 'a'), SLOT_APPL_PASSWORD, "PassWordAns"},
        {PASSWORD_MODE_ACTIVITY_LOG, std::string(64, 'l'), SLOT_LOG_PASSWORD, "LogPassWordAns"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint_name);
        win32::ui::MessageSink::instance().clear();
        CAppPsw dialog(passwords);
        dialog.m_Mode = c.mode;
        bool open_after_failure = false;
        std::deque<Step> steps = enter(c.password.c_str(), c.password.c_str(), "hint");
        steps.push_back([&](HWND d) { open_after_failure = IsWindow(d); });
        // Closes the dialog the failure left open. In application mode this Cancel brings up its
        // own question, so only the first message is compared below.
        steps.push_back(click(IDCANCEL));
        EXPECT_EQ(run(dialog, steps), IDCANCEL);
        EXPECT_TRUE(open_after_failure);
        ASSERT_FALSE(shown_texts().empty());
        EXPECT_EQ(shown_texts()[0], program_string(IDS_PASSWORD_NOT_STORED));
        EXPECT_FALSE(dialog.m_PasswordSet);
        EXPECT_EQ(stored_slot(c.slot), "");
        EXPECT_EQ(hint_value(c.hint_name), "<missing>");
    }
}

TEST_F(SettingUpAPassword, AFileThatCannotBeWrittenIsReportedAndTheHintIsNotWritten)
{
    // A folder with the password file's name makes the file impossible to open for writing.
    std::filesystem::create_directories(system_file("QV.bin"));
    CAppPsw dialog(passwords);
    bool open_after_failure = false;
    std::deque<Step> steps = enter("Blocked1", "Blocked1", "hint");
    steps.push_back([&](HWND d) { open_after_failure = IsWindow(d); });
    steps.push_back(click(IDCANCEL));
    EXPECT_EQ(run(dialog, steps), IDCANCEL);
    EXPECT_TRUE(open_after_failure);
    std::vector<std::string> texts = shown_texts();
    ASSERT_GE(texts.size(), 2u);
    // The last message is the question asked by the closing Cancel, so the failure report is the
    // one before it. Others may come earlier, which is why the size is checked as at least two.
    EXPECT_EQ(texts[texts.size() - 2], program_string(IDS_PASSWORD_NOT_STORED));
    EXPECT_FALSE(dialog.m_PasswordSet);
    EXPECT_EQ(hint_value("PassWordAns"), "<missing>");
}

} // namespace
} // namespace app::testing
