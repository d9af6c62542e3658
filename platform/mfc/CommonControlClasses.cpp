// CToolBarCtrl and CStatusBarCtrl: the calls that do more than send one message.
#include <afxwin.h>
#include <afxcmn.h>

#include <vector>

// Wraps toolbar and status bar controls where a call needs a structure filled, an answer unpacked
// or a step after creation. Both create their window through CWnd::CreateEx with the control's
// class name.
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

BOOL CToolBarCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    if (!CWnd::CreateEx(dwExStyle, TOOLBARCLASSNAMEA, nullptr, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // The toolbar must know the size of TBBUTTON before it is given bitmaps or buttons, so this
    // directly follows creation.
    SetButtonStructSize(sizeof(TBBUTTON));
    return TRUE;
}

int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID)
{
    TBADDBITMAP added{AfxGetResourceHandle(), nBitmapID};
    return static_cast<int>(SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(nNumButtons), reinterpret_cast<LPARAM>(&added)));
}

int CToolBarCtrl::AddBitmap(int nNumButtons, HBITMAP hBitmap)
{
    // A null instance tells the control that the second field is a bitmap handle and not a
    // resource ID.
    TBADDBITMAP added{nullptr, reinterpret_cast<UINT_PTR>(hBitmap)};
    return static_cast<int>(SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(nNumButtons), reinterpret_cast<LPARAM>(&added)));
}

BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, STATUSCLASSNAMEA, nullptr, dwStyle, rect, pParentWnd, nID);
}

CString CStatusBarCtrl::GetText(int nPane, int *pType) const
{
    int length = GetTextLength(nPane, pType);
    // The reported length leaves out the terminating null that SB_GETTEXT writes, hence one more
    // byte.
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    SendMessage(SB_GETTEXT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(text.data()));
    return CString(text.data(), length);
}

int CStatusBarCtrl::GetTextLength(int nPane, int *pType) const
{
    // One answer packs both values: 0x01000005 means five characters and type 0x0100.
    auto answer = static_cast<DWORD>(SendMessage(SB_GETTEXTLENGTH, static_cast<WPARAM>(nPane)));
    if (pType)
        *pType = HIWORD(answer);
    return LOWORD(answer);
}
