#include "app/SplashDlg.h"

#include "app/resource.h"

CSplashDlg::CSplashDlg() : CCustomDialog(IDB_SPLASH, IDD_SPLASH, NULL) {}

// The window is the picture plus the dialog frame, whatever size the template gives.
BOOL CSplashDlg::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    CRect rect;
    GetWindowRect(rect);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, rect.left, rect.top, m_BitmapSize.cx + ::GetSystemMetrics(SM_CXDLGFRAME),
                 m_BitmapSize.cy + ::GetSystemMetrics(SM_CYDLGFRAME), 0);
    UpdateData(FALSE);
    Invalidate();
    return TRUE;
}
