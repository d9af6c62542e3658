// The device contexts of a window outside WM_PAINT: its client area (CClientDC) or the whole
// window (CWindowDC), got when made and released when they go. Without a window, the screen's.
#pragma once

class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd *pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd *pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
