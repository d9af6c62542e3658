/*
 * Paints a dialog's background from tiles of one bitmap and makes most controls let it show
 * through. The constructor loads the bitmap and its size, which the erase handler uses until the
 * window is destroyed.
 */
#include "app/CustomDialog.h"

BEGIN_MESSAGE_MAP(CCustomDialog, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCustomDialog::CCustomDialog(UINT bitmapId, UINT templateId, CWnd *pParent)
    : CDialog(templateId, pParent), m_BitmapId(bitmapId), m_BitmapSize(0, 0)
{
    if (m_Bitmap.Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(bitmapId)))) {
        BITMAP info = {};
        m_Bitmap.GetBitmap(&info);
        m_BitmapSize = CSize(info.bmWidth, info.bmHeight);
    }
    m_HollowBrush.CreateStockObject(HOLLOW_BRUSH);
}

CCustomDialog::~CCustomDialog() {}

BOOL CCustomDialog::OnEraseBkgnd(CDC *pDC)
{
    // Besides a missing bitmap this catches a zero size, with which the loops below would never
    // advance.
    if (m_Bitmap.m_hObject == NULL || m_BitmapSize.cx <= 0 || m_BitmapSize.cy <= 0)
        return CDialog::OnEraseBkgnd(pDC);
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    CBitmap *previous = memory.SelectObject(&m_Bitmap);
    CRect client;
    GetClientRect(client);
    // A client 250 wide with a tile of 100 gets tiles at 0, 100 and 200; the last is clipped.
    for (int y = 0; y < client.Height(); y += m_BitmapSize.cy)
        for (int x = 0; x < client.Width(); x += m_BitmapSize.cx)
            pDC->BitBlt(x, y, m_BitmapSize.cx, m_BitmapSize.cy, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
    return TRUE;
}

HBRUSH CCustomDialog::OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_EDIT || nCtlColor == CTLCOLOR_LISTBOX)
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkMode(TRANSPARENT);
    // The hollow brush paints nothing, so the tiles stay visible behind the control.
    return static_cast<HBRUSH>(m_HollowBrush.m_hObject);
}

void CCustomDialog::OnDestroy()
{
    m_Bitmap.DeleteObject();
    CDialog::OnDestroy();
}
