// Changing the application password: the current one is checked first, the hint is shown and
// required, the change is stored and logged, and a change the store cannot keep is neither.
#include "PasswordDialogFixture.h"

#include "app/ChPsw.h"
#include "engine/ActivityLog.h"

#include <filesystem>

namespace app::testing {
namespace {

// Drives CChPsw with scripted steps on a machine that already holds the password "Current1" and a
// hint, set in SetUp. Each run builds a new dialog over the same password store and activity log,
// so what one run changes is still there for the next. The tests compare the slot, the hint value
// and the log file with that starting state: a successful change must alter all three, and a
// refused or failed one none that the test checks.
class ChangingThePassword : public PasswordDialogs {
protected:
    void SetUp() override
    {
        PasswordDialogs::SetUp();
        ASSERT_TRUE(passwords.SetApplPassword("Current1"));
        set_hint_value("PassWordAns", "the old hint");
    }
    // The dialog lives only for this call, so a test learns about it through the steps, the return
    // code and what was stored.
    INT_PTR run(std::deque<Step> steps)
    {
        CChPsw dialog(passwords, log);
        person_does(std::move(steps));
        return dialog.DoModal();
    }
    static std::deque<Step> enter(const char *current, const char *password, const char *confirmation,
                                  const char *hint)
    {
        return {type(IDC_CURRENT_PASSWORD, current), type(IDC_NEW_PASSWORD, password),
                type(IDC_CONFIRM_PASSWORD, confirmation), type(IDC_CHPSW_HINT, hint), click(IDOK)};
    }
    // Takes the log file's existence as proof of a logged change, which holds only while nothing
    // else in a test saves the log.
    bool change_logged() const { return exists(ACTIVITY_LOG_FILE_NAME); }

    // Refers to the inherited password store, which as part of the base is constructed before this
    // member and destroyed after it.
    CActivityLog log{passwords};
};

TEST_F(ChangingThePassword, EachRefusalKeepsTheDialogOpenAndChangesNothing)
{
    struct Case {
        const char *what;
        const char *current, *password, *confirmation, *hint;
        UINT refusal;
    };
    // The first row has both a wrong current password and an empty hint, and only the wrong
    // password may be reported. An empty current password gets that same refusal, not a message of
    // its own.
    const Case cases[] = {
        {"wrong current before empty hint", "Wrong", "New1", "New1", "", IDS_PASSWORD_INVALID},
        {"current differs in letter case", "current1", "New1", "New1", "hint", IDS_PASSWORD_INVALID},
        {"empty current", "", "New1", "New1", "hint", IDS_PASSWORD_INVALID},
        {"empty hint", "Current1", "New1", "New1", "", IDS_ENTER_HINT},
        {"mismatch", "Current1", "New1", "new1", "hint", IDS_PASSWORD_MISMATCH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        win32::ui::MessageSink::instance().clear();
        bool open_after_refusal = false;
        std::deque<Step> steps = enter(c.current, c.password, c.confirmation, c.hint);
        steps.push_back([&](HWND d) { open_after_refusal = IsWindow(d); });
        steps.push_back(click(IDCANCEL));
        EXPECT_EQ(run(steps), IDCANCEL);
        EXPECT_TRUE(open_after_refusal);
        // One message in all: the closing Cancel asks no question here, unlike the set-up of the
        // application password.
        EXPECT_EQ(shown_texts(), strings({c.refusal}));
        EXPECT_EQ(stored_slot(SLOT_APPL_PASSWORD), "Current1");
        EXPECT_EQ(hint_value("PassWordAns"), "the old hint");
        EXPECT_FALSE(change_logged());
    }
}

TEST_F(ChangingThePassword, TheRightCurrentPasswordChangesItTheHintAndTheLog)
{
    std::string hint_at_start;
    int focused = 0;
    std::deque<Step> steps = enter("Current1", "Next2", "Next2", "the new hint");
    // Put in front so that it sees the hint and focus the dialog opened with, before enter
    // overwrites the hint.
    steps.push_front([&](HWND d) {
        hint_at_start = item_text(d, IDC_CHPSW_HINT);
        focused = GetDlgCtrlID(GetFocus());
    });
    EXPECT_EQ(run(steps), IDOK);
    EXPECT_EQ(hint_at_start, "the old hint");
    EXPECT_EQ(focused, IDC_CURRENT_PASSWORD);
    EXPECT_EQ(shown_texts(), strings({IDS_PASSWORD_CHANGED}));
    EXPECT_EQ(stored_slot(SLOT_APPL_PASSWORD), "Next2");
    // The slot and the password object's own answer are checked apart, so neither can keep the old
    // password unnoticed.
    EXPECT_EQ(passwords.GetApplPassword(), "Next2");
    EXPECT_EQ(hint_value("PassWordAns"), "the new hint");
    EXPECT_TRUE(change_logged());
}

// An empty new password removes the password: the next start asks for a new one.
TEST_F(ChangingThePassword, AnEmptyNewPasswordRemovesIt)
{
    // The empty confirmation matches the empty password, so no mismatch arises; the hint is filled
    // because an empty one would be refused.
    EXPECT_EQ(run(enter("Current1", "", "", "kept hint")), IDOK);
    EXPECT_EQ(stored_slot(SLOT_APPL_PASSWORD), "");
    EXPECT_TRUE(passwords.CheckApplPassword());
}

TEST_F(ChangingThePassword, APasswordTheStoreCannotKeepIsReportedAndNotLogged)
{
    // One character more than the 255 the slot holds.
    std::string too_long(256, 'n');
    std::deque<Step> steps = enter("Current1", too_long.c_str(), too_long.c_str(), "new hint");
    bool open_after_failure = false;
    steps.push_back([&](HWND d) { open_after_failure = IsWindow(d); });
    steps.push_back(click(IDCANCEL));
    EXPECT_EQ(run(steps), IDCANCEL);
    EXPECT_TRUE(open_after_failure);
    EXPECT_EQ(shown_texts(), strings({IDS_PASSWORD_NOT_STORED}));
    EXPECT_EQ(stored_slot(SLOT_APPL_PASSWORD), "Current1");
    EXPECT_EQ(passwords.GetApplPassword(), "Current1");
    EXPECT_EQ(hint_value("PassWordAns"), "the old hint");
    EXPECT_FALSE(change_logged());
}

TEST_F(ChangingThePassword, AFileThatCannotBeWrittenIsReportedAndNotLogged)
{
    // SetUp has already stored a password in this file, so it has to go before a folder can take
    // its name.
    std::filesystem::remove(system_file("QV.bin"));
    std::filesystem::create_directories(system_file("QV.bin"));
    std::deque<Step> steps = enter("Current1", "Next2", "Next2", "new hint");
    bool open_after_failure = false;
    steps.push_back([&](HWND d) { open_after_failure = IsWindow(d); });
    steps.push_back(click(IDCANCEL));
    EXPECT_EQ(run(steps), IDCANCEL);
    EXPECT_TRUE(open_after_failure);
    std::vector<std::string> texts = shown_texts();
    ASSERT_FALSE(texts.empty());
    // Cancel adds no message in this dialog, so the failure report is the last one, whatever came
    // before it.
    EXPECT_EQ(texts.back(), program_string(IDS_PASSWORD_NOT_STORED));
    EXPECT_EQ(hint_value("PassWordAns"), "the old hint");
    EXPECT_FALSE(change_logged());
}

} // namespace
} // namespace app::testing
