// The main frame's idle unmount on a machine with the real driver, on a clock the test moves: a
// mounted container stays mounted until the user has been idle longer than UnmountTime minutes,
// and a tick that comes while another automatic operation runs stays out.
#include "app/AutomaticOperation.h"
#include "app/MainFrm.h"
#include "app/Velmorer.h"
#include "app/VelmorerView.h"
#include "app/resource.h"

#include "OnAMachineForTheEngine.h"

#include "engine/RegistryAccess.h"
#include "win32/Clock.h"

#include <gtest/gtest.h>

namespace {

constexpr const char *volume_password = "idle-pass";
constexpr DWORD minute = 60 * 1000;

class IdleUnmount : public engine::testing::OnAMachineForTheEngine {
protected:
    void SetUp() override
    {
        OnAMachineForTheEngine::SetUp();
        place_driver(KORVDRV_IMAGE);
        win32::set_clock(&clock);
        HKEY key = NULL;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Korvana\\Option", 0, NULL, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, NULL, &key, NULL),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        ASSERT_TRUE(CRegistryAccess::WriteString(HKEY_CURRENT_USER, "Software\\Korvana\\Option", "UnmountTime",
                                                 REG_SZ, "5"));
        app = std::make_unique<CVelmorerApp>();
        ASSERT_TRUE(app->GetDriverClient().Open());
        container = make_container("idle.qvd", 1, volume_password, 64);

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
        OnAMachineForTheEngine::TearDown();
    }

    void mount()
    {
        ASSERT_TRUE(app->GetDriverClient().Mount(container.c_str(), "E:\\", volume_password));
        ASSERT_TRUE(mounted());
        // The session's input clock starts at its first reading: the user's last input is now.
        LASTINPUTINFO input = {sizeof input, 0};
        ASSERT_TRUE(GetLastInputInfo(&input));
    }
    bool mounted() { return app->GetDriverClient().IsDriveMounted("E:\\"); }
    // Time passes without input; the frame's timers fire as it passes.
    void idle_for(DWORD milliseconds)
    {
        for (DWORD passed = 0; passed < milliseconds; passed += IDLE_UNMOUNT_PERIOD) {
            clock.advance(IDLE_UNMOUNT_PERIOD);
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

    win32::TestClock clock{1000};
    std::unique_ptr<CVelmorerApp> app;
    std::string container;
    CMainFrame *frame = nullptr;
    HWND window = nullptr;
};

TEST_F(IdleUnmount, UnmountsAllOnceTheUserWasIdleLongerThanTheOptionsMinutes)
{
    mount();
    frame->StartIdleTimer();
    idle_for(4 * minute + 30 * 1000);
    EXPECT_TRUE(mounted());
    idle_for(minute);
    EXPECT_FALSE(mounted());
    EXPECT_EQ(std::string(frame->m_StatusBar.GetPaneText(0).GetString()), "Drive unmounted successfully.");
}

TEST_F(IdleUnmount, ATickWhileAnotherAutomaticOperationRunsStaysOut)
{
    mount();
    frame->StartIdleTimer();
    {
        // As a Mount All whose password prompt is still open would hold it.
        CAutomaticOperation prompting;
        ASSERT_TRUE(prompting.Entered());
        idle_for(10 * minute);
        EXPECT_TRUE(mounted());
    }
    idle_for(IDLE_UNMOUNT_PERIOD);
    EXPECT_FALSE(mounted());
}

} // namespace
