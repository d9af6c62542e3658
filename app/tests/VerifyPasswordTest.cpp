// The prompt for a password the program knows: three tries with their messages, the hint on
// request, and the checks and the guard of the password store that open it.
#include "PasswordDialogFixture.h"

#include "app/RequireAppPassword.h"

namespace app::testing {
namespace {

// Types passwords into the prompt by scripted steps and checks the result, the messages shown and
// how many tries were used. The first tests call VerifyPassword with the expected text; the later
// ones reach the prompt through the password store and through RequireAppPassword, which first
// have to find out whether a password is set. Steps are queued before each call, because the call
// blocks until the prompt closes.
class AskingForAKnownPassword : public PasswordDialogs {
protected:
    BOOL verify(const char *expected, int mode, std::deque<Step> steps)
    {
        person_does(std::move(steps));
        return VerifyPassword(expected, mode);
    }
    // Two steps for each entry, so three entries give six. Typing replaces what a wrong try left
    // in the edit: otherwise a right password after a wrong one could not match.
    static std::deque<Step> tries(std::initializer_list<const char *> typed)
    {
        std::deque<Step> steps;
        for (const char *text : typed) {
            steps.push_back(type(IDC_TYPED_PASSWORD, text));
            steps.push_back(click(IDOK));
        }
        return steps;
    }
};

TEST_F(AskingForAKnownPassword, TriesEndAtTheRightPasswordOrAfterTheThirdWrongOne)
{
    struct Case {
        const char *what;
        std::initializer_list<const char *> typed;
        BOOL result;
        size_t messages;
    };
    // The messages count the wrong tries: two before a right third, three when all fail. Letter
    // case matters, and an empty entry uses up a try like any other.
    const Case cases[] = {
        {"right at once", {"Open5esame"}, TRUE, 0},
        {"right at the third try", {"wrong", "open5esame", "Open5esame"}, TRUE, 2},
        {"three wrong", {"wrong", "OPEN5ESAME", ""}, FALSE, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the messages of one do not count in the next.
        win32::ui::MessageSink::instance().clear();
        EXPECT_EQ(verify("Open5esame", PASSWORD_MODE_APPLICATION, tries(c.typed)), c.result);
        EXPECT_FALSE(person_ran_out()) << "the prompt closed by itself";
        // As many copies of the one text as there were wrong tries; a count of 0 gives an empty
        // list.
        EXPECT_EQ(shown_texts(), std::vector<std::string>(c.messages, program_string(IDS_PASSWORD_INVALID)));
    }
}

TEST_F(AskingForAKnownPassword, AWrongEntryStaysInTheEditAndCancelThenGivesFalse)
{
    std::string left_in_edit;
    // One wrong try of three, so the prompt is still open for the next step to read the edit.
    // Cancel then ends it without a message of its own.
    std::deque<Step> steps = tries({"almost"});
    steps.push_back([&](HWND d) { left_in_edit = item_text(d, IDC_TYPED_PASSWORD); });
    steps.push_back(click(IDCANCEL));
    EXPECT_FALSE(verify("Open5esame", PASSWORD_MODE_APPLICATION, steps));
    EXPECT_EQ(left_in_edit, "almost");
    EXPECT_EQ(shown_texts(), strings({IDS_PASSWORD_INVALID}));
}

TEST_F(AskingForAKnownPassword, TheHintOfEachModeShowsUnderTheEditAndCostsNoTry)
{
    // The two modes read their hints from different values, so different texts show which one was
    // used.
    set_hint_value("PassWordAns", "name of the first cat");
    set_hint_value("LogPassWordAns", "the log's hint");
    struct Case {
        int mode;
        const char *heading;
        const char *hint;
    };
    const Case cases[] = {
        {PASSWORD_MODE_APPLICATION, "Please enter the password for Korvana.", "name of the first cat"},
        {PASSWORD_MODE_ACTIVITY_LOG, "Please enter the password for Activity Log.", "the log's hint"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heading);
        std::string heading, hint_before, hint_after, typed_after;
        // The steps write into this round's strings by reference, which holds because verify
        // returns before they go out of scope.
        std::deque<Step> steps = {
            [&](HWND d) {
                heading = item_text(d, IDC_PASSWORD_HEADING);
                hint_before = item_text(d, IDC_HINT_LINE);
            },
            click(IDC_HINT_BUTTON), click(IDC_HINT_BUTTON), type(IDC_TYPED_PASSWORD, "half"),
            click(IDC_HINT_BUTTON),
            [&](HWND d) {
                hint_after = item_text(d, IDC_HINT_LINE);
                typed_after = item_text(d, IDC_TYPED_PASSWORD);
            }};
        // Two wrong entries and then the right one use all three tries. If any of the three hint
        // presses before them counted as a try, the prompt would close before the right password
        // was typed.
        for (Step &step : tries({"x", "y", "Open5esame"}))
            steps.push_back(step);
        EXPECT_TRUE(verify("Open5esame", c.mode, steps)) << "the hint presses were no tries";
        EXPECT_EQ(heading, c.heading);
        EXPECT_EQ(hint_before, "");
        EXPECT_EQ(hint_after, c.hint);
        EXPECT_EQ(typed_after, "half") << "the hint keeps what was typed";
    }
}

TEST_F(AskingForAKnownPassword, AMissingHintShowsNothing)
{
    std::string hint;
    std::deque<Step> steps = {click(IDC_HINT_BUTTON), [&](HWND d) { hint = item_text(d, IDC_HINT_LINE); },
                              click(IDCANCEL)};
    // No hint value was stored in this test, and the prompt must take the button press and stay
    // open for Cancel.
    EXPECT_FALSE(verify("Open5esame", PASSWORD_MODE_APPLICATION, steps));
    EXPECT_EQ(hint, "");
}

TEST_F(AskingForAKnownPassword, TheStoresChecksPromptOnlyWhenAPasswordIsSet)
{
    // No steps are queued yet: without a stored password both checks must pass with no prompt.
    EXPECT_TRUE(passwords.CheckApplPassword());
    EXPECT_TRUE(passwords.CheckLogPassword());
    ASSERT_TRUE(passwords.SetApplPassword("ApplPass"));
    ASSERT_TRUE(passwords.SetLogPassword("LogPass"));
    person_does(tries({"ApplPass"}));
    EXPECT_TRUE(passwords.CheckApplPassword());
    // Three entries because each is wrong for the log, and the prompt ends only after the third.
    person_does(tries({"ApplPass", "ApplPass", "ApplPass"}));
    EXPECT_FALSE(passwords.CheckLogPassword()) << "the log has its own password";
    // The failed check before leaves nothing locked: the next one starts with fresh tries.
    person_does(tries({"LogPass"}));
    EXPECT_TRUE(passwords.CheckLogPassword());
}

TEST_F(AskingForAKnownPassword, TheGuardSetsUpAMissingPasswordWithoutAskingForItAgain)
{
    // These steps fill in the set-up dialog only. A prompt for the new password would find no step
    // left to answer it.
    person_does({type(IDC_NEW_PASSWORD, "Fresh1"), type(IDC_CONFIRM_PASSWORD, "Fresh1"),
                 type(IDC_APPPSW_HINT, "fresh"), click(IDOK)});
    EXPECT_TRUE(RequireAppPassword(passwords));
    EXPECT_FALSE(person_ran_out()) << "no prompt followed the set-up";
    EXPECT_EQ(shown_texts(), strings({IDS_APP_PASSWORD_NOT_SET}));
    // The guard's success is not enough; the password must also have reached its slot in the
    // store.
    EXPECT_EQ(stored_slot(SLOT_APPL_PASSWORD), "Fresh1");
}

TEST_F(AskingForAKnownPassword, TheGuardFailsWhenTheSetUpIsCancelledOrThePromptFails)
{
    // Answers for the message boxes on the way through a cancelled set-up.
    answer_with({IDOK, IDYES});
    person_does({click(IDCANCEL)});
    EXPECT_FALSE(RequireAppPassword(passwords));
    // With a password stored, the guard goes to the prompt instead of the set-up, so the next
    // steps are tries.
    ASSERT_TRUE(passwords.SetApplPassword("Stored1"));
    person_does(tries({"a", "b", "c"}));
    EXPECT_FALSE(RequireAppPassword(passwords));
    // Three wrong tries fail only that one call; the same guard passes again with the right
    // password.
    person_does(tries({"Stored1"}));
    EXPECT_TRUE(RequireAppPassword(passwords));
}

} // namespace
} // namespace app::testing
