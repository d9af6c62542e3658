// CWnd's calls that do more than forward one Win32 call.
#include <afxwin.h>

#include <vector>

CWnd *CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

void CWnd::GetWindowText(CString &rString) const
{
    std::vector<char> text(static_cast<size_t>(GetWindowTextLength()) + 1);
    int length = ::GetWindowTextA(m_hWnd, text.data(), static_cast<int>(text.size()));
    rString = CString(text.data(), length);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

// A child goes to the middle of its parent's client area, a top-level window to the middle of
// its owner, or of the screen when it has none.
void CWnd::CenterWindow(CWnd *pAlternateOwner)
{
    bool child = GetStyle() & WS_CHILD;
    HWND around = pAlternateOwner ? pAlternateOwner->m_hWnd : child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (around) {
        ::GetWindowRect(around, area);
        if (child)
            ::GetClientRect(around, area);
    }
    CRect mine;
    GetWindowRect(mine);
    CPoint middle = area.CenterPoint();
    ::SetWindowPos(m_hWnd, nullptr, middle.x - mine.Width() / 2, middle.y - mine.Height() / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}
