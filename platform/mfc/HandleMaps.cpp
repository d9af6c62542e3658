// The thread's handle maps as the classes see them.
#include "ThreadState.h"

using mfc::thread_state;

CWnd *CWnd::FromHandle(HWND hWnd)
{
    return thread_state().windows.from_handle(hWnd, &CWnd::m_hWnd);
}

CWnd *CWnd::FromHandlePermanent(HWND hWnd)
{
    return thread_state().windows.find_permanent(hWnd);
}

void CWnd::DeleteTempMap()
{
    auto &state = thread_state();
    state.windows.delete_temporaries();
    state.dcs.delete_temporaries();
    state.menus.delete_temporaries();
}

BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd)
        return FALSE;
    m_hWnd = hWndNew;
    thread_state().windows.add(hWndNew, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd)
        thread_state().windows.remove(hWnd);
    m_hWnd = nullptr;
    return hWnd;
}

CDC *CDC::FromHandle(HDC hDC)
{
    return thread_state().dcs.from_handle(hDC, &CDC::m_hDC);
}

CMenu *CMenu::FromHandle(HMENU hMenu)
{
    return thread_state().menus.from_handle(hMenu, &CMenu::m_hMenu);
}
