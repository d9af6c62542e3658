// The volume-password prompt: its wording for a container, a drive and a device no letter
// reaches; OK, Skip and Cancel with what each hands back; Skip disabled; the mount request's
// limit of 64 bytes; and entries the prompt passes on as typed.
#include "PasswordDialogFixture.h"

#include "app/DlgPasswd.h"

namespace app::testing {
namespace {

// Runs the real prompt function against scripted user steps and compares what the dialog showed
// with what the call returned. A test hands its steps to prompt(), which puts a step of its own in
// front to read the line and the state of Skip, queues them all, and then makes the blocking call.
// The steps run while that call is open, and the Outcome joins both halves. The tests share one
// driver client, opened in SetUp after the driver image is in place.
class AskingForAVolumePassword : public PasswordDialogs {
protected:
    void SetUp() override
    {
        PasswordDialogs::SetUp();
        place_driver(KORVDRV_IMAGE);
        ASSERT_TRUE(client.Open());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the client lets go of the driver before the base fixture takes
        // its surroundings down.
        client.Close();
        PasswordDialogs::TearDown();
    }

    // The first two fields come from the finished call, the last two from the dialog while it was
    // still up.
    struct Outcome {
        int result;
        std::string returned;
        std::string prompt;
        bool skip_enabled;
    };
    Outcome prompt(const std::string &path, BOOL skip_disabled, BOOL plain, std::deque<Step> steps)
    {
        Outcome outcome{};
        // Must go in front: a click in the caller's steps closes the dialog, and its controls can
        // be read only before that. Capturing the local outcome by reference holds because the
        // call below returns before this function does.
        steps.push_front([&](HWND d) {
            outcome.prompt = item_text(d, IDC_VOLUME_PROMPT);
            outcome.skip_enabled = IsWindowEnabled(GetDlgItem(d, IDC_SKIP));
        });
        person_does(std::move(steps));
        // One string serves both ways: it enters as the volume's path and leaves as what the
        // prompt hands back.
        CString text = path.c_str();
        outcome.result = PromptVolumePassword(text, skip_disabled, plain, client);
        outcome.returned = text.GetString();
        return outcome;
    }
    Outcome prompt_and_cancel(const std::string &path, BOOL plain = FALSE)
    {
        return prompt(path, FALSE, plain, {click(IDCANCEL)});
    }

    CDriverClient client;
};

TEST_F(AskingForAVolumePassword, TheLineNamesTheVolume)
{
    // The device name is looked up at run time, so the case below can expect it to be turned back
    // into its drive letter.
    const std::string c_device = client.ResolveSymbolicLink("\\DosDevices\\C:").GetString();
    ASSERT_FALSE(c_device.empty());
    // The text ends in a blank and the volume name follows one more.
    const std::string for_ = "Please enter the password for  ";
    struct Case {
        std::string path;
        BOOL plain;
        std::string shown;
    };
    const std::string whole = "C:\\volumes\\kiveled\\twenty-five!.qvd";
    // Pins the boundary: 35 characters are shown whole, while the 36 of the next path become its
    // first 13, three dots and the last backslash with the full file name, 34 in all.
    ASSERT_EQ(whole.size(), 35u);
    const Case cases[] = {
        {"C:\\secret.qvd", FALSE, for_ + "C:\\secret.qvd"},
        {whole, FALSE, for_ + whole},
        {"C:\\volumes\\kiveled\\twenty-five!!.qvd", FALSE, for_ + "C:\\volumes\\ki...\\twenty-five!!.qvd"},
        {c_device, FALSE, for_ + "C:\\"},
        {"\\Device\\Harddisk7\\Partition1", FALSE, for_ + "\\Device\\Harddisk7\\Partition1"},
        {"\\Device\\Harddisk7\\Partition1", TRUE, "Please enter the password to access the volume."},
        {"C:\\secret.qvd", TRUE, "Please enter the password to access the volume."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(prompt_and_cancel(c.path, c.plain).prompt, c.shown);
    }
}

TEST_F(AskingForAVolumePassword, EachButtonGivesItsResultAndWhatItHandsBack)
{
    struct Case {
        int button;
        int result;
        const char *returned;
    };
    // Skip hands back the typed password just as OK does, so a caller can tell them apart only by
    // the result.
    const Case cases[] = {
        {IDOK, VOLUME_PROMPT_OK, "Vol-Pass 1"},
        {IDC_SKIP, VOLUME_PROMPT_SKIP, "Vol-Pass 1"},
        {IDCANCEL, VOLUME_PROMPT_CANCEL, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        Outcome outcome = prompt("C:\\secret.qvd", FALSE, FALSE, {type(IDC_TYPED_PASSWORD, "Vol-Pass 1"), click(c.button)});
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.returned, c.returned);
        EXPECT_TRUE(outcome.skip_enabled);
        EXPECT_FALSE(person_ran_out());
    }
}

TEST_F(AskingForAVolumePassword, ADisabledSkipIsGreyed)
{
    int focused = 0;
    // The focus is noted before anything is typed, so it shows where the dialog itself put it.
    Outcome outcome = prompt("C:\\secret.qvd", TRUE, FALSE,
                             {[&](HWND) { focused = GetDlgCtrlID(GetFocus()); }, key_in(IDC_TYPED_PASSWORD, "typed"),
                              click(IDOK)});
    EXPECT_FALSE(outcome.skip_enabled);
    EXPECT_EQ(focused, IDC_TYPED_PASSWORD);
    EXPECT_EQ(outcome.result, VOLUME_PROMPT_OK);
    EXPECT_EQ(outcome.returned, "typed");
}

TEST_F(AskingForAVolumePassword, APasswordLongerThanTheMountRequestHoldsIsRefused)
{
    // The limit is inclusive. The 65 characters bring up the message and leave the dialog open,
    // and the 64 then entered in the same dialog go through without a second one.
    const std::string longest(64, 'p'), too_long(65, 'p');
    Outcome outcome = prompt("C:\\secret.qvd", FALSE, FALSE,
                             {type(IDC_TYPED_PASSWORD, too_long), click(IDOK), type(IDC_TYPED_PASSWORD, longest),
                              click(IDOK)});
    EXPECT_EQ(shown_texts(), strings({IDS_VOLUME_PASSWORD_TOO_LONG}));
    EXPECT_EQ(outcome.result, VOLUME_PROMPT_OK);
    EXPECT_EQ(outcome.returned, longest);
    EXPECT_FALSE(person_ran_out());
}

// The prompt judges no password: the mount does, and tells the user.
TEST_F(AskingForAVolumePassword, OtherEntriesArePassedOnAsTyped)
{
    const std::string entries[] = {"", "\xE4\xF6\xFC\xDF-\xA7", "with spaces and \"quotes\"", "tab\there"};
    for (const std::string &entry : entries) {
        SCOPED_TRACE(entry);
        // Messages of an earlier round are dropped, so the check that nothing was shown speaks for
        // this entry alone.
        win32::ui::MessageSink::instance().clear();
        Outcome outcome = prompt("C:\\secret.qvd", FALSE, FALSE, {type(IDC_TYPED_PASSWORD, entry), click(IDOK)});
        EXPECT_EQ(outcome.result, VOLUME_PROMPT_OK);
        EXPECT_EQ(outcome.returned, entry);
        EXPECT_TRUE(shown_texts().empty());
    }
}

} // namespace
} // namespace app::testing
