/*
 * Runs work on second threads and checks it by the messages they post back to a window on the
 * test's thread. One kind of thread runs a plain function and ends; the other is a CWinThread
 * class with a window and a message loop of its own. The tests wait in wait_for, so a worker's
 * message also marks the point up to which its work is done.
 */
#include <afxwin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

constexpr UINT WM_APP_PROGRESS = WM_APP + 20;
constexpr UINT WM_APP_UI_THREAD_WINDOW = WM_APP + 21;

// Gets messages on the test's thread until one of the kind arrives.
MSG wait_for(UINT message)
{
    MSG got{};
    // GetMessageA gives 0 for WM_QUIT and -1 for an error, so the loop can also end without the
    // wanted message. There is no time limit.
    while (GetMessageA(&got, nullptr, 0, 0) > 0) {
        if (got.message == message)
            return got;
        // Other messages are still delivered, so windows on this thread keep working during the
        // wait.
        DispatchMessageA(&got);
    }
    return got;
}

class Threads : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    }
    void TearDown() override { main.DestroyWindow(); }

    CWnd main;
};

struct Job {
    HWND report_to;
    std::atomic<int> runs{0};
};

UINT report_progress(LPVOID pParam)
{
    auto *job = static_cast<Job *>(pParam);
    // Counted before posting, so a test that has received the message finds the run already in the
    // count.
    ++job->runs;
    PostMessageA(job->report_to, WM_APP_PROGRESS, 100, static_cast<LPARAM>(GetCurrentThreadId()));
    return 0;
}

TEST_F(Threads, AWorkerPostsToTheMainWindow)
{
    Job job{main.m_hWnd};
    CWinThread *worker = AfxBeginThread(report_progress, &job);
    ASSERT_NE(worker, nullptr);
    MSG got = wait_for(WM_APP_PROGRESS);
    EXPECT_EQ(got.hwnd, main.m_hWnd);
    EXPECT_EQ(got.wParam, 100u);
    EXPECT_NE(static_cast<DWORD>(got.lParam), GetCurrentThreadId());
    EXPECT_EQ(job.runs, 1);
}

TEST_F(Threads, ASuspendedThreadRunsOnceResumedWithItsPriorityKept)
{
    Job job{main.m_hWnd};
    std::unique_ptr<CWinThread> worker(
        AfxBeginThread(report_progress, &job, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED));
    // Must be set while the thread is still suspended. Otherwise the thread would delete its
    // object at the end and the unique_ptr would delete it again.
    worker->m_bAutoDelete = FALSE;
    EXPECT_EQ(worker->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_EQ(job.runs, 0);
    // The return value is the suspend count before the call: 1 now, and 0 further down, when
    // nothing is suspended.
    EXPECT_EQ(worker->ResumeThread(), 1u);
    wait_for(WM_APP_PROGRESS);
    EXPECT_EQ(job.runs, 1);
    EXPECT_EQ(worker->ResumeThread(), 0u);
}

// A thread with its own loop: its window tells the test's main window where it is, and closing
// the window ends the thread.
class CUiThread : public CWinThread {
    DECLARE_DYNCREATE(CUiThread)
public:
    // Static because the framework creates the object from its runtime class, which leaves no
    // constructor argument to pass the window in.
    static inline HWND report_to = nullptr;
    CWnd window;

    BOOL InitInstance() override
    {
        if (!window.CreateEx(0, nullptr, "Worker", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = &window;
        // Posted last, so the receiver learns of the window only once it exists and is the
        // thread's main window.
        PostMessageA(report_to, WM_APP_UI_THREAD_WINDOW, reinterpret_cast<WPARAM>(window.m_hWnd), 0);
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(CUiThread, CWinThread)

TEST_F(Threads, AThreadOfAClassRunsItsLoopUntilItsMainWindowGoes)
{
    CUiThread::report_to = main.m_hWnd;
    std::unique_ptr<CWinThread> thread(AfxBeginThread(RUNTIME_CLASS(CUiThread), THREAD_PRIORITY_NORMAL, 0,
                                                      CREATE_SUSPENDED));
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    auto worker_window = reinterpret_cast<HWND>(wait_for(WM_APP_UI_THREAD_WINDOW).wParam);
    ASSERT_TRUE(IsWindow(worker_window));
    // Its own loop serves the message sent from here; the window's going ends the loop.
    SendMessageA(worker_window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(worker_window));
    thread.reset();
}

} // namespace
