// How a window's messages reach its object: AfxWndProc, creation and subclassing.
//
// A window of a framework class (AfxWnd, the class Create uses when given none) has AfxWndProc
// for its procedure from the start: its first message, WM_NCCREATE, finds the object CreateEx
// left in the thread's state and attaches it, so the object sees every message of its window.
// A window of another class (a standard control) is subclassed as soon as CreateWindowExA
// returns; its own procedure has handled its creation messages by then.
#include "ThreadState.h"

#include <utility>

using mfc::thread_state;

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {

constexpr const char *framework_class = "AfxWnd";

void register_framework_class()
{
    static const ATOM registered = [] {
        WNDCLASSA window_class{};
        window_class.style = CS_DBLCLKS;
        window_class.lpfnWndProc = AfxWndProc;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        window_class.lpszClassName = framework_class;
        return RegisterClassA(&window_class);
    }();
    (void)registered;
}

// The message as Default hands it on, kept for the length of one handler.
class CurrentMessage {
public:
    CurrentMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) : saved_(thread_state().current)
    {
        thread_state().current = MSG{hWnd, message, wParam, lParam, 0, {0, 0}, 0};
    }
    ~CurrentMessage() { thread_state().current = saved_; }
    CurrentMessage(const CurrentMessage &) = delete;
    CurrentMessage &operator=(const CurrentMessage &) = delete;

private:
    MSG saved_;
};

// The thread's main window going ends the thread's loop; the application's ends the program.
void forget_main_window(CWnd *window)
{
    CWinThread *thread = thread_state().thread;
    if (!thread || thread->m_pMainWnd != window)
        return;
    AfxPostQuitMessage(0);
    thread->m_pMainWnd = nullptr;
}

} // namespace

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    auto &state = thread_state();
    CWnd *window = CWnd::FromHandlePermanent(hWnd);
    if (!window && state.creating) {
        window = std::exchange(state.creating, nullptr);
        window->Attach(hWnd);
        window->m_pfnSuper = DefWindowProcA;
    }
    if (!window)
        return DefWindowProcA(hWnd, nMsg, wParam, lParam);
    CurrentMessage current(hWnd, nMsg, wParam, lParam);
    LRESULT result = window->WindowProc(nMsg, wParam, lParam);
    if (nMsg == WM_NCDESTROY) {
        forget_main_window(window);
        window->Detach();
        window->PostNcDestroy();
    }
    return result;
}

CWnd::~CWnd()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect,
                  CWnd *pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT &rect, CWnd *pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    CREATESTRUCT cs{lpParam,   AfxGetInstanceHandle(), nIDorHMenu, hWndParent, nHeight, nWidth,
                    y,         x,                      static_cast<LONG>(dwStyle), lpszWindowName,
                    lpszClassName, dwExStyle};
    if (!PreCreateWindow(cs))
        return FALSE;
    auto &state = thread_state();
    CWnd *outer = std::exchange(state.creating, this);
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                  cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    bool foreign_class = state.creating == this;
    state.creating = outer;
    if (!hWnd)
        return FALSE;
    if (foreign_class)
        return SubclassWindow(hWnd);
    return TRUE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT &cs)
{
    if (!cs.lpszClass) {
        register_framework_class();
        cs.lpszClass = framework_class;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // A window of a framework class already came here; its original procedure is the default one.
    *GetSuperWndProcAddr() = previous == &AfxWndProc ? DefWindowProcA : previous;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd *pParent)
{
    HWND control = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*GetSuperWndProcAddr()));
    *GetSuperWndProcAddr() = nullptr;
    return Detach();
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

BOOL CWnd::PreTranslateMessage(MSG *)
{
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC super = *GetSuperWndProcAddr();
    return super ? ::CallWindowProcA(super, m_hWnd, message, wParam, lParam)
                 : ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    const MSG &current = thread_state().current;
    return DefWindowProc(current.message, current.wParam, current.lParam);
}
