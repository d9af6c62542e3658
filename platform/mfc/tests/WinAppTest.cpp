/*
 * Runs a whole application through AfxWinMain, from InitInstance through the message loop to
 * ExitInstance, and checks the exit code and the state left behind. Each test sets a plan on a
 * CTestApp, and the plan decides how the run ends: by a quit message, by the loss of the main
 * window, by a command or by refusing to start. The plan must be set before run, because
 * InitInstance already acts on it.
 */
#include <afxwin.h>

#include "win32/user32/StringResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT WM_APP_FINISH = WM_APP + 3;
constexpr UINT ID_APP_EXIT_TEST = 0xE141;

class CMainWnd : public CWnd {
public:
    std::vector<UINT> translated;

    // The message is used up here: TRUE keeps it from being dispatched, and the window is
    // destroyed before the loop goes on.
    BOOL PreTranslateMessage(MSG *pMsg) override
    {
        if (pMsg->message == WM_APP_FINISH) {
            translated.push_back(pMsg->message);
            DestroyWindow();
            return TRUE;
        }
        return FALSE;
    }
};

// InitInstance makes the main window; what the program does next depends on the test.
class CTestApp : public CWinApp {
public:
    using CWinApp::CWinApp;

    // The empty braces make quit_with_code, the first value, the plan when a test sets none.
    enum class Plan { quit_with_code, destroy_main_window, refuse_to_start, exit_by_command } plan{};
    CMainWnd main;
    int idle_calls = 0;
    bool exited = false;
    int exit_code_override = -1;

    BOOL InitInstance() override
    {
        if (plan == Plan::refuse_to_start)
            return FALSE;
        if (!main.CreateEx(0, nullptr, m_pszAppName, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr))
            return FALSE;
        // Makes this window the one whose destruction ends the program and whose unhandled
        // commands reach the application.
        m_pMainWnd = &main;
        if (plan == Plan::destroy_main_window)
            main.PostMessage(WM_APP_FINISH);
        if (plan == Plan::exit_by_command)
            main.PostMessage(WM_COMMAND, ID_APP_EXIT_TEST);
        return TRUE;
    }
    BOOL OnIdle(LONG lCount) override
    {
        // The queue is empty: the program's work is done.
        if (++idle_calls == 1 && plan == Plan::quit_with_code)
            PostQuitMessage(7);
        return CWinApp::OnIdle(lCount);
    }
    int ExitInstance() override
    {
        exited = true;
        int code = CWinApp::ExitInstance();
        // A negative override means none, so the quit code from the base goes through; 0 would
        // already replace it.
        return exit_code_override >= 0 ? exit_code_override : code;
    }

protected:
    afx_msg void OnAppExit() { PostQuitMessage(3); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_APP_EXIT_TEST, OnAppExit)
END_MESSAGE_MAP()

char no_arguments[] = "";

// AfxWinMain takes no application object. It works on the one that registered itself when it was
// constructed, so the app must exist before this call.
int run(CTestApp &app)
{
    return AfxWinMain(GetModuleHandleA(nullptr), nullptr, no_arguments, SW_SHOWNORMAL);
}

TEST(WinApp, RunReturnsTheQuitCodeThroughExitInstance)
{
    CTestApp app("Korvana");
    app.plan = CTestApp::Plan::quit_with_code;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(run(app), 7);
    EXPECT_TRUE(app.exited);
    EXPECT_EQ(app.idle_calls, 1);
    EXPECT_EQ(app.m_hInstance, GetModuleHandleA(nullptr));
    EXPECT_EQ(app.m_nCmdShow, SW_SHOWNORMAL);
    EXPECT_STREQ(app.m_lpCmdLine, "");
    EXPECT_EQ(AfxGetMainWnd(), &app.main);
    // Quitting ends the loop but leaves the window standing, so the test destroys it while its
    // object still lives.
    app.main.DestroyWindow();
}

TEST(WinApp, ExitInstanceChoosesTheProgramsCode)
{
    CTestApp app("Korvana");
    app.plan = CTestApp::Plan::quit_with_code;
    app.exit_code_override = 12;
    EXPECT_EQ(run(app), 12);
    app.main.DestroyWindow();
}

TEST(WinApp, DestroyingTheMainWindowEndsTheProgram)
{
    CTestApp app("Korvana");
    app.plan = CTestApp::Plan::destroy_main_window;
    EXPECT_EQ(run(app), 0);
    EXPECT_EQ(app.main.translated, std::vector<UINT>({WM_APP_FINISH}));
    EXPECT_EQ(app.main.m_hWnd, nullptr);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(WinApp, TheMainWindowsUnhandledCommandsGoToTheApplication)
{
    CTestApp app("Korvana");
    app.plan = CTestApp::Plan::exit_by_command;
    // The command is posted to the window, whose class has no entry for it. The 3 can only come
    // from the application's OnAppExit.
    EXPECT_EQ(run(app), 3);
    app.main.DestroyWindow();
}

TEST(WinApp, AProgramThatRefusesToStartReturnsExitInstancesCode)
{
    CTestApp app("Korvana");
    app.plan = CTestApp::Plan::refuse_to_start;
    app.exit_code_override = 2;
    EXPECT_EQ(run(app), 2);
    EXPECT_TRUE(app.exited);
    // No idle call means the message loop was never entered, yet ExitInstance ran and its code was
    // returned.
    EXPECT_EQ(app.idle_calls, 0);
}

TEST(WinApp, TheProgramsNameComesFromItsTitleStringWhenNotGiven)
{
    const win32::StringResource strings[] = {{AFX_IDS_APP_TITLE, "Korvana Title"}};
    // Declared before the application, so the title can be found when the name is needed and stays
    // registered until the application is gone.
    const win32::StringTableRegistration table{"", strings};
    CTestApp app;
    app.plan = CTestApp::Plan::quit_with_code;
    run(app);
    EXPECT_STREQ(app.m_pszAppName, "Korvana Title");
    EXPECT_STREQ(AfxGetAppName(), "Korvana Title");
    CString title;
    app.main.GetWindowText(title);
    EXPECT_STREQ(title, "Korvana Title");
    app.main.DestroyWindow();
}

} // namespace
