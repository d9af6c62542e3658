// The menu's command on a machine: refused, declined, and carried out through a new engine and
// its progress window, with Cancel holding the worker while it asks and Yes stopping it.
#include "DeleteSettings.h"
#include "ShellextOnAMachine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// The test's own thread plays the part of the shell: it invokes the command and then has to pump
// messages itself, since the progress window lives on that thread while the worker runs beside it.
class DeleteCommand : public ShellextOnAMachine {
protected:
    static constexpr const char *progress_title = "Ternwick Nullspan - Zero Write";

    // This destructor runs before the base class's, so the machine still exists while the run
    // finishes.
    ~DeleteCommand() override
    {
        // A run a failed test left behind must not outlive its machine.
        while (g_DeleteSettings.HasRunningEngine())
            pump();
    }

    // Empties the queue without blocking, then sleeps a millisecond so that the worker gets time
    // to run.
    static void pump()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Runs the thread's queue until `done` holds; false if it never does.
    static bool pump_until(const std::function<bool()> &done)
    {
        // With at least a millisecond of sleep per round, 60000 rounds allow a minute or more
        // before giving up.
        for (int round = 0; round < 60000; ++round) {
            if (done())
                return true;
            pump();
        }
        return done();
    }

    // Picks the command by its offset, 0, instead of by a verb string. The menu is released here,
    // but `init` stays the caller's to release.
    static HRESULT invoke(IShellExtInit *init)
    {
        IContextMenu *menu = menu_of(init);
        CMINVOKECOMMANDINFO info = {};
        info.cbSize = sizeof info;
        info.lpVerb = MAKEINTRESOURCEA(0);
        HRESULT result = menu->InvokeCommand(&info);
        menu->Release();
        return result;
    }

    static std::vector<std::string> texts_shown()
    {
        std::vector<std::string> texts;
        for (const auto &shown : win32::ui::MessageSink::instance().shown())
            texts.push_back(shown.text);
        return texts;
    }

    // Binary mode keeps the bytes unconverted. A missing file reads as an empty string, so a
    // caller that must tell the two apart checks for existence first.
    std::string contents_of(const std::string &relative) const
    {
        std::ifstream in(machine.c_drive(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The run's window is the thread's active one while it lasts.
    static HWND progress_window()
    {
        // Only the calling thread's active window is seen, and its whole title must match; with no
        // active window the title stays empty and the result is null.
        HWND active = GetActiveWindow();
        char title[64] = {};
        if (active != nullptr)
            GetWindowTextA(active, title, sizeof title);
        return std::string(title) == progress_title ? active : nullptr;
    }
};

const char confirm_text[] =
    "This operation will permanently delete the selected files or folders. Are you sure to continue?";

// The handler is never initialized with a selection. The refusal still returns S_OK, so the
// message box is what tells it from a run that went ahead.
TEST_F(DeleteCommand, AHandlerWithoutANameRefusesAndDeletesNothing)
{
    IShellExtInit *init = new_handler();
    EXPECT_EQ(invoke(init), S_OK);
    auto shown = win32::ui::MessageSink::instance().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "A drive or the Start Menu folder cannot be deleted securely.");
    EXPECT_EQ(shown[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_FALSE(g_DeleteSettings.HasRunningEngine());
    init->Release();
}

TEST_F(DeleteCommand, NoKeepsTheFilesButTheWriteSpeedIsMeasured)
{
    std::string file = make_file("keep.txt", 5000);
    IShellExtInit *init = new_handler();
    ASSERT_EQ(initialize(init, {file}), S_OK);
    win32::ui::MessageSink::instance().script_answers({IDNO});
    EXPECT_EQ(invoke(init), E_INVALIDARG);
    auto shown = win32::ui::MessageSink::instance().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, confirm_text);
    EXPECT_EQ(shown[0].caption, "Ternwick Nullspan");
    EXPECT_EQ(shown[0].style, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
    EXPECT_EQ(contents_of("keep.txt"), std::string(5000, 'k'));
    // The default given here is a value a measurement would not plausibly store, so getting
    // anything else back proves the setting was written, even if the time was 0.
    EXPECT_NE(g_DeleteSettings.GetDword("Delete Time", "Time", 0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("WINDOWS/system32/Qdntest123")));
    EXPECT_EQ(progress_window(), nullptr);
    init->Release();
}

TEST_F(DeleteCommand, YesDeletesTheSelectionWhileTheProgressWindowShowsIt)
{
    std::string single = make_file("Work/single.bin", 200000);
    std::string folder = windows_path("Work/Tree");
    for (int i = 0; i < 5; ++i)
        make_file("Work/Tree/file" + std::to_string(i) + ".txt", 3000 + i);
    make_file("Work/Tree/Deeper/inner.txt", 100);
    IShellExtInit *init = new_handler();
    ASSERT_EQ(initialize(init, {single, folder}), S_OK);

    win32::ui::MessageSink::instance().script_answers({IDYES});
    EXPECT_EQ(invoke(init), S_OK);
    // The handler is let go while the run is still under way, so the run must not depend on it.
    init->Release();
    HWND window = progress_window();
    ASSERT_NE(window, nullptr) << "the run shows its window; boxes: " << testing::PrintToString(texts_shown());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(CanUnloadModule(), S_FALSE) << "the worker runs the library's code";

    // Both conditions are needed: the engine being gone and the window being gone are separate
    // events, and the checks below rely on both.
    ASSERT_TRUE(pump_until([] { return !g_DeleteSettings.HasRunningEngine() && progress_window() == nullptr; }));
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("Work/single.bin")));
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("Work/Tree")));
    EXPECT_TRUE(std::filesystem::exists(machine.c_drive("Work")));
    auto texts = texts_shown();
    ASSERT_FALSE(texts.empty());
    // Only the first and last boxes are pinned, the question before the run and the report after
    // it.
    EXPECT_EQ(texts.front(), confirm_text);
    EXPECT_EQ(texts.back(), "The delete operation is complete successfully.");
    EXPECT_EQ(CanUnloadModule(), S_OK);
}

// Uses 48 files of 1 MiB so that plenty is left to do when Cancel arrives. Each file is filled
// with a letter chosen by its index, which lets the end of the test tell an untouched file from a
// wiped one.
TEST_F(DeleteCommand, CancelThenYesStopsTheRunAndLeavesTheUntouchedFilesIntact)
{
    const int files = 48;
    const size_t size = 1 << 20;
    for (int i = 0; i < files; ++i)
        make_file("Many/f" + std::to_string(100 + i) + ".dat", size, static_cast<char>('A' + i % 26));
    IShellExtInit *init = new_handler();
    ASSERT_EQ(initialize(init, {windows_path("Many")}), S_OK);

    // The first Yes answers the delete confirmation, the second the question that Cancel asks.
    win32::ui::MessageSink::instance().script_answers({IDYES, IDYES});
    ASSERT_EQ(invoke(init), S_OK);
    init->Release();
    HWND window = progress_window();
    ASSERT_NE(window, nullptr);
    HWND bar = GetDlgItem(window, 202);
    // A bar position above 0 shows that the worker has reported progress, so Cancel meets a run in
    // action and not one about to start.
    ASSERT_TRUE(pump_until([bar] { return SendMessageA(bar, PBM_GETPOS, 0, 0) > 0; })) << "the worker has begun";

    // SendMessageA returns only once the window has handled the click, including the scripted
    // answer, so the checks that follow need no pumping.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    EXPECT_FALSE(IsWindow(window)) << "Yes ends the window";
    EXPECT_FALSE(g_DeleteSettings.HasRunningEngine()) << "Yes waits for the worker to stop";
    auto texts = texts_shown();
    // Exactly two boxes also means that a stopped run does not report completion.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Do you want to cancel the operation?");

    int intact = 0;
    for (int i = 0; i < files; ++i) {
        std::string name = "Many/f" + std::to_string(100 + i) + ".dat";
        if (!std::filesystem::exists(machine.c_drive(name)))
            continue;
        std::string contents = contents_of(name);
        // The file being wiped when the stop came may be part written; every other file left
        // is as it was.
        if (contents == std::string(size, static_cast<char>('A' + i % 26)))
            ++intact;
    }
    // At least 24 of the 48 files must be unchanged, which shows the stop took effect early; fewer
    // than 48 shows that at least one was deleted or altered.
    EXPECT_GE(intact, files / 2) << "a stop leaves what was not reached alone";
    EXPECT_LT(intact, files) << "the run had begun";
    EXPECT_EQ(CanUnloadModule(), S_OK);
}

} // namespace
