// The progress window of a deletion: its bar's arithmetic, its texts posted from another thread,
// Cancel's question, and the window ending and freeing itself.
#include "DeleteProgressDlg.h"
#include "ShellextOnAMachine.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Runs a real CDeleteProgressDlg, created hidden, on the test's own thread, while a std::thread
// plays the deletion's worker. Calls from that worker only queue messages, so the tests join it
// first and then run pump() to let the window act on them. The message sink holds scripted
// answers, set before a box comes up, and a record of the boxes shown. A test may end the window
// itself, so the dialog pointer must not be used once the window is gone.
class ProgressDialog : public ShellextOnAMachine {
protected:
    ProgressDialog()
    {
        // Deleted nowhere in the fixture, since the dialog frees itself when its window ends; a
        // delete here would free it twice.
        dialog = new CDeleteProgressDlg(nullptr, nullptr, "Ternwick Nullspan - Zero Write");
        EXPECT_TRUE(dialog->CreateHidden());
        window = dialog->GetSafeHwnd();
    }
    ~ProgressDialog() override
    {
        if (IsWindow(window))
            DestroyWindow(window);
    }

    static void pump()
    {
        // Takes what is queued for this thread and returns once the queue is empty; unlike
        // GetMessage, PeekMessage does not wait, so a test with nothing posted does not hang.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    int position() const { return static_cast<int>(SendDlgItemMessageA(window, IDC_DELETE_PROGRESS, PBM_GETPOS, 0, 0)); }
    int upper() const
    {
        // FALSE asks for the high end of the range; TRUE would give the low end.
        return static_cast<int>(SendDlgItemMessageA(window, IDC_DELETE_PROGRESS, PBM_GETRANGE, FALSE, 0));
    }
    std::string text_of(int id) const
    {
        char text[256] = {};
        GetDlgItemTextA(window, id, text, sizeof text);
        return text;
    }

    CDeleteProgressDlg *dialog = nullptr;
    HWND window = nullptr;
};

TEST_F(ProgressDialog, StaysHiddenUntilTheRangeIsSetAndTakesTheTitle)
{
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Ternwick Nullspan - Zero Write");
    // One unit of the bar stands for 1,024 bytes, so 10 * 1024 bytes give a range of 10.
    dialog->SetRange(10 * 1024);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(upper(), 10);
    EXPECT_EQ(position(), 0);
}

TEST_F(ProgressDialog, NothingToWriteShowsAFullBar)
{
    // 1,023 bytes make no whole unit, which would leave an empty range; the bar is set to 2 of 2
    // instead.
    dialog->SetRange(1023);
    EXPECT_EQ(upper(), 2);
    EXPECT_EQ(position(), 2);
}

TEST_F(ProgressDialog, StepsCarryWhatIsShortOfAWholeUnit)
{
    dialog->SetRange(100 * 1024);
    // Each step alone is short of a unit, so without a carry the bar would never move. The sums
    // run 300, 600, 900, 1,200, and only the fourth passes 1,024.
    for (int i = 0; i < 4; ++i)
        dialog->AdvanceBy(300);
    EXPECT_EQ(position(), 1) << "1,200 bytes: one unit, 176 carried";
    dialog->AdvanceBy(1024 - 176);
    EXPECT_EQ(position(), 2);
    dialog->AdvanceBy(5 * 1024);
    EXPECT_EQ(position(), 7);
}

TEST(ProgressDialogElapsed, ShowsHoursMinutesAndSecondsOfTheRun)
{
    // 3,725 is 3,600 + 120 + 5. 90,061 is a day of 86,400 seconds plus 3,661; the day is not
    // shown, so the text gives 1 hr.
    const struct {
        LONGLONG seconds;
        const char *text;
    } cases[] = {{0, "0 hr 0 min 0 sec"}, {3725, "1 hr 2 min 5 sec"}, {59, "0 hr 0 min 59 sec"}, {90061, "1 hr 1 min 1 sec"}};
    for (const auto &c : cases)
        EXPECT_EQ(std::string(CDeleteProgressDlg::FormatElapsed(c.seconds)), c.text) << c.seconds;
}

TEST_F(ProgressDialog, TheWorkersCallsReachTheControlsOnlyThroughTheWindowsQueue)
{
    dialog->SetRange(64 * 1024);
    // The window's thread sits in join() while the worker runs, so these calls must post and
    // return. One that sent its message and waited for the window would never get its answer, and
    // the test would hang.
    std::thread worker([this] {
        dialog->SetStatus("Writing zeros.\nLocation: C:\\a.txt");
        dialog->SetCountText("1 of 2 files");
        dialog->Step(8 * 1024);
        dialog->DisableCancel();
    });
    worker.join();
    EXPECT_EQ(text_of(IDC_DELETE_STATUS), "") << "nothing is drawn before the window's own thread takes it";
    EXPECT_EQ(position(), 0);
    pump();
    EXPECT_EQ(text_of(IDC_DELETE_STATUS), "Writing zeros.\nLocation: C:\\a.txt");
    EXPECT_EQ(text_of(IDC_DELETE_COUNT), "1 of 2 files");
    EXPECT_EQ(position(), 8);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDCANCEL)));
}

TEST_F(ProgressDialog, FinishEndsAndDestroysTheWindow)
{
    dialog->SetRange(1024);
    std::thread worker([this] { dialog->Finish(); });
    worker.join();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(CanUnloadModule(), S_FALSE) << "the window's messages are the library's code to run";
    pump();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(CanUnloadModule(), S_OK);
}

TEST_F(ProgressDialog, CancelAsksAndOnlyYesEndsTheWindow)
{
    dialog->SetRange(1024);
    win32::ui::MessageSink::instance().script_answers({IDNO, IDYES});
    // Sent from the window's own thread, so the handler runs before SendMessageA returns: the
    // question is asked and answered without a pump.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    ASSERT_TRUE(IsWindow(window)) << "No lets the run go on";
    auto shown = win32::ui::MessageSink::instance().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Do you want to cancel the operation?");
    EXPECT_EQ(shown[0].style & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));

    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(win32::ui::MessageSink::instance().shown().size(), 2u);
}

// The worker's boxes are the window's to show: on its own thread, oldest first, and the run's end
// that came behind them closes the window only once they are answered.
TEST_F(ProgressDialog, TheWorkersBoxesShowOnTheWindowsThreadInOrderBeforeItCloses)
{
    dialog->SetRange(1024);
    win32::ui::MessageSink::instance().script_answers({IDOK, IDOK});
    std::thread worker([this] {
        dialog->ShowMessage("The file C:\\a.txt could not be wiped.", "Ternwick Nullspan", MB_ICONEXCLAMATION);
        dialog->ShowMessage("The delete operation is complete successfully.", "Ternwick Nullspan", MB_ICONINFORMATION);
        dialog->Finish();
    });
    worker.join();
    EXPECT_TRUE(win32::ui::MessageSink::instance().shown().empty()) << "the worker's thread shows nothing";
    EXPECT_TRUE(IsWindow(window));
    pump();
    auto shown = win32::ui::MessageSink::instance().shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "The file C:\\a.txt could not be wiped.");
    EXPECT_EQ(shown[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(shown[1].text, "The delete operation is complete successfully.");
    EXPECT_EQ(shown[1].caption, "Ternwick Nullspan");
    EXPECT_EQ(shown[1].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_FALSE(IsWindow(window));
}

// Yes ends the window at once; a box the worker gave before it stopped is still shown, after the
// question, not dropped with the window.
TEST_F(ProgressDialog, YesStillShowsTheBoxTheWorkerGaveBeforeItStopped)
{
    dialog->SetRange(1024);
    std::thread worker([this] { dialog->ShowMessage("The folder C:\\d could not be removed.", "Ternwick Nullspan", MB_ICONEXCLAMATION); });
    worker.join();
    // The first answer goes to the cancel question, the second to the worker's box, which is still
    // waiting because no pump has run.
    win32::ui::MessageSink::instance().script_answers({IDYES, IDOK});
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    EXPECT_FALSE(IsWindow(window));
    auto shown = win32::ui::MessageSink::instance().shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Do you want to cancel the operation?");
    EXPECT_EQ(shown[1].text, "The folder C:\\d could not be removed.");
    // Runs whatever is still queued, to prove that the box does not come up a second time.
    pump();
    EXPECT_EQ(win32::ui::MessageSink::instance().shown().size(), 2u) << "shown once";
}

} // namespace
