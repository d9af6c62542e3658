// The program's main window on a machine with the real driver: the application object with its
// engine, the frame loaded from its resources as start-up loads it, sticks plugged as images, the
// shell's drive events handed to the program, message boxes answered by script and the frame's
// timers run on a clock the test moves.
#pragma once

#include "DialogsFixture.h"

#include "app/MainFrm.h"
#include "app/Velmorer.h"
#include "app/VelmorerView.h"
#include "app/resource.h"
#include "engine/RegistryAccess.h"
#include "win32/Clock.h"
#include "win32/shell32/ItemIdLists.h"

#include <shlobj.h>

#include <memory>
#include <string>
#include <thread>

namespace app::testing {

// The test clock as the frame's thread lives on it: the registered-drive check sleeps 2 s and
// the eject 1 s between tries on that very thread, the test's own, which is the only one that
// moves a test clock on, so a plain test clock never wakes it. A sleep on the moving thread is
// that much time passing; a sleep on any other thread waits for it as before.
class FrameThreadClock final : public win32::Clock {
public:
    explicit FrameThreadClock(DWORD start) : clock_(start), mover_(std::this_thread::get_id()) {}

    DWORD now() override { return clock_.now(); }
    void sleep(DWORD milliseconds) override
    {
        if (std::this_thread::get_id() == mover_)
            clock_.advance(milliseconds);
        else
            clock_.sleep(milliseconds);
    }
    DWORD real_wait(DWORD milliseconds) override { return clock_.real_wait(milliseconds); }
    void advance(DWORD milliseconds) { clock_.advance(milliseconds); }

private:
    win32::TestClock clock_;
    std::thread::id mover_;
};

constexpr const char *frame_volume_password = "frame-pass";

class MainFrameOnAMachine : public DialogsOnAMachine {
protected:
    void SetUp() override
    {
        DialogsOnAMachine::SetUp();
        win32::set_clock(&clock);
        app = std::make_unique<CVelmorerApp>();
        ASSERT_TRUE(app->GetDriverClient().Open());
        app->GetVolumeStore().Load();

        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CVelmorerView);
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
        app->m_pMainWnd = frame;
        window = frame->m_hWnd;
    }
    void TearDown() override
    {
        if (::IsWindow(window))
            frame->DestroyWindow();
        pump();
        app->m_pMainWnd = nullptr;
        app->GetDriverClient().Close();
        app.reset();
        win32::set_clock(nullptr);
        DialogsOnAMachine::TearDown();
    }

    static void set_option(const char *name, DWORD value)
    {
        ASSERT_TRUE(CRegistryAccess::WriteDword(HKEY_CURRENT_USER, "Software\\Korvana\\Option", name, REG_DWORD,
                                                reinterpret_cast<const BYTE *>(&value)));
    }

    // The program's own mount of a container of C:, through its own driver client.
    void mount(const std::string &container, const char *root)
    {
        ASSERT_TRUE(app->GetDriverClient().Mount(container.c_str(), root, frame_volume_password));
        ASSERT_TRUE(mounted(root));
    }
    bool mounted(const char *root) { return app->GetDriverClient().IsDriveMounted(root) != FALSE; }

    // The shell's drive event for the root, as the view hands it to the program.
    LRESULT media_event(LONG event, const std::string &root)
    {
        win32::shell::IdListBytes list = win32::shell::id_list_of_path(root);
        LPCITEMIDLIST items[2] = {reinterpret_cast<LPCITEMIDLIST>(list.data()), nullptr};
        return app->OnShellMediaEvent(WM_APP_MEDIANOTIFY, reinterpret_cast<WPARAM>(items), event);
    }

    // Time passes in steps of `step`; the frame's timers fire as it passes.
    void pass(DWORD milliseconds, DWORD step)
    {
        for (DWORD passed = 0; passed < milliseconds; passed += step) {
            clock.advance(step);
            pump();
        }
    }
    static void pump()
    {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
    }

    FrameThreadClock clock{1000};
    std::unique_ptr<CVelmorerApp> app;
    CMainFrame *frame = nullptr;
    HWND window = nullptr;
};

} // namespace app::testing
