// The application object and the program's start.
#include "ThreadState.h"

#include <atomic>
#include <cstring>

// Keeps the application object reachable and takes the program from start to exit. Constructing a
// CWinApp publishes its pointer, so one must exist before AfxWinMain runs, which otherwise returns
// -1. AfxWinMain sets the handles and the thread's object first, so that InitInstance and Run can
// rely on them.
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

std::atomic<CWinApp *> the_app{nullptr};

// The command line after the program's own name, quoted or not.
LPTSTR arguments_of(LPTSTR command_line)
{
    char *at = command_line;
    if (*at == '"') {
        // For "C:\a b\x.exe" /q the search starts past the opening quote and the result is /q.
        // Without a closing quote the result is the empty end of the string.
        at = std::strchr(at + 1, '"');
        at = at ? at + 1 : command_line + std::strlen(command_line);
    } else {
        while (*at && *at != ' ' && *at != '\t')
            ++at;
    }
    while (*at == ' ' || *at == '\t')
        ++at;
    return at;
}

} // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName;
    }
    the_app.store(this);
}

CWinApp::~CWinApp()
{
    the_app.store(nullptr);
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return CWinThread::ExitInstance();
}

void CWinApp::SetCurrentHandles(HINSTANCE hInstance, LPTSTR lpCmdLine, int nCmdShow)
{
    m_hInstance = hInstance;
    m_lpCmdLine = lpCmdLine;
    m_nCmdShow = nCmdShow;
    m_nThreadID = ::GetCurrentThreadId();
    if (m_strAppName.IsEmpty() && !m_strAppName.LoadString(AFX_IDS_APP_TITLE))
        m_strAppName = AfxGetAppName();
    // Taken again because a new name may have moved the string's buffer; both pointers go stale if
    // m_strAppName changes later.
    m_pszAppName = m_strAppName;
    m_pszProfileName = m_pszAppName;
}

CWinApp *AfxGetApp()
{
    return the_app.load();
}

CWnd *AfxGetMainWnd()
{
    CWinThread *thread = mfc::thread_state().thread;
    if (!thread)
        thread = AfxGetApp();
    return thread ? thread->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    CWinApp *app = AfxGetApp();
    return app && app->m_hInstance ? app->m_hInstance : ::GetModuleHandleA(nullptr);
}

LPTSTR AfxGetCommandArguments()
{
    return arguments_of(::GetCommandLineA());
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow)
{
    CWinApp *app = AfxGetApp();
    if (!app)
        return -1;
    app->SetCurrentHandles(hInstance, lpCmdLine, nCmdShow);
    mfc::thread_state().thread = app;
    int code = -1;
    if (app->InitApplication() && app->InitInstance())
        code = app->Run();
    else {
        // A failed start may leave a main window behind, so it goes before ExitInstance. The other
        // branch needs no such call, as CWinThread::Run ends with ExitInstance itself.
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
    }
    CWnd::DeleteTempMap();
    mfc::thread_state().thread = nullptr;
    return code;
}

HINSTANCE AfxLoadLibrary(LPCTSTR lpszModuleName)
{
    return ::LoadLibraryA(lpszModuleName);
}

BOOL AfxFreeLibrary(HINSTANCE hInstLib)
{
    return ::FreeLibrary(hInstLib);
}
