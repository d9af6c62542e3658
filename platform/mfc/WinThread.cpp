// CWinThread: the message loop, and threads started by AfxBeginThread.
#include "ThreadState.h"

using mfc::thread_state;

// Runs message loops and the threads that carry them. AfxBeginThread sets up an object and Start
// launches its std::thread, which waits in RunThread until the suspend count is zero, then calls
// the given procedure or InitInstance and Run. m_startLock guards that count. With m_bAutoDelete
// set the object deletes itself at the end, so others may not count on their pointer once the
// thread can run.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::~CWinThread()
{
    // Destroying a std::thread that is still joinable ends the program, and a thread can't join
    // itself, so it is detached in that case.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    else if (m_thread.joinable())
        m_thread.detach();
}

BOOL CWinThread::InitInstance()
{
    // FALSE sends RunThread straight to ExitInstance; a thread class that wants the message loop
    // overrides this.
    return FALSE;
}

int CWinThread::Run()
{
    thread_state().thread = this;
    for (LONG idle = 0;;) {
        // While the queue is empty OnIdle gets 0, 1, 2 and so on for as long as it returns TRUE.
        // FALSE sets idle to -1, and GetMessageA then blocks; the next message starts the count at
        // 0 again.
        while (idle >= 0 && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
            idle = OnIdle(idle) ? idle + 1 : -1;
        // WM_QUIT gives zero here and stays in m_msgCur, where ExitInstance finds the exit code in
        // wParam.
        if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
            return ExitInstance();
        if (!PreTranslateMessage(&m_msgCur)) {
            ::TranslateMessage(&m_msgCur);
            ::DispatchMessageA(&m_msgCur);
        }
        idle = 0;
    }
}

// A window's own PreTranslateMessage goes first, then its parents' up to the main window.
BOOL CWinThread::PreTranslateMessage(MSG *pMsg)
{
    for (HWND at = pMsg->hwnd; at; at = ::GetParent(at)) {
        if (CWnd *window = CWnd::FromHandlePermanent(at); window && window->PreTranslateMessage(pMsg))
            return TRUE;
        if (m_pMainWnd && at == m_pMainWnd->m_hWnd)
            break;
    }
    return FALSE;
}

// The main window's bars are brought up to date first: their commands' state may have changed
// with the messages just handled.
BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount == 0 && m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->IsWindowVisible())
        m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    if (lCount == 0)
        CWnd::DeleteTempMap();
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}

BOOL CWinThread::SetThreadPriority(int nPriority)
{
    m_nPriority = nPriority;
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    std::lock_guard guard(m_startLock);
    DWORD before = m_nSuspendCount;
    if (m_nSuspendCount > 0 && --m_nSuspendCount == 0)
        m_started.notify_all();
    return before;
}

void CWinThread::Start(DWORD dwCreateFlags)
{
    // The new thread waits for the lock, so it sees m_thread set before it may detach it.
    std::lock_guard guard(m_startLock);
    m_nSuspendCount = (dwCreateFlags & CREATE_SUSPENDED) ? 1 : 0;
    m_thread = std::thread([this] { RunThread(); });
}

void CWinThread::RunThread()
{
    {
        std::unique_lock guard(m_startLock);
        // The condition covers a wake without cause and a ResumeThread that came before the wait
        // began.
        m_started.wait(guard, [this] { return m_nSuspendCount == 0; });
    }
    m_nThreadID = ::GetCurrentThreadId();
    thread_state().thread = this;
    if (m_pfnThreadProc)
        m_pfnThreadProc(m_pThreadParams);
    else if (InitInstance())
        Run();
    else
        ExitInstance();
    CWnd::DeleteTempMap();
    thread_state().thread = nullptr;
    if (m_bAutoDelete) {
        // Detached first so the destructor finds nothing to join; no member may be touched after
        // the delete.
        m_thread.detach();
        delete this;
    }
}

CWinThread *AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES)
{
    auto *thread = new CWinThread;
    thread->m_pfnThreadProc = pfnThreadProc;
    thread->m_pThreadParams = pParam;
    thread->SetThreadPriority(nPriority);
    thread->Start(dwCreateFlags);
    return thread;
}

CWinThread *AfxBeginThread(CRuntimeClass *pThreadClass, int nPriority, UINT, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES)
{
    auto *thread = static_cast<CWinThread *>(pThreadClass->CreateObject());
    if (!thread)
        return nullptr;
    thread->SetThreadPriority(nPriority);
    thread->Start(dwCreateFlags);
    return thread;
}

void AfxPostQuitMessage(int nExitCode)
{
    ::PostQuitMessage(nExitCode);
}
