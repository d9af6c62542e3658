// The framework's classes of the ComboBox, progress and up-down controls.
#include <afxwin.h>

#include <vector>

IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

void CComboBox::GetLBText(int nIndex, CString &rString) const
{
    int length = GetLBTextLen(nIndex);
    if (length == CB_ERR) {
        rString.Empty();
        return;
    }
    // CB_GETLBTEXT writes a closing null that the reported length leaves out, so an item of 5
    // characters needs 6 bytes.
    std::vector<char> text(static_cast<size_t>(length) + 1);
    SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(text.data()));
    rString = CString(text.data(), length);
}

void CProgressCtrl::GetRange(int &nLower, int &nUpper) const
{
    PBRANGE range{};
    // Both limits come back through the structure; the message's own result is ignored.
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    nLower = range.iLow;
    nUpper = range.iHigh;
}

void CSpinButtonCtrl::GetRange(int &nLower, int &nUpper) const
{
    // The control packs the upper limit into the low word and the lower limit into the high word.
    // The SHORT casts restore the sign: a high word of 0xFFFB gives -5, not 65531.
    auto range = static_cast<DWORD>(SendMessage(UDM_GETRANGE));
    nLower = static_cast<SHORT>(HIWORD(range));
    nUpper = static_cast<SHORT>(LOWORD(range));
}

void CSpinButtonCtrl::GetRange32(int &nLower, int &nUpper) const
{
    SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&nLower), reinterpret_cast<LPARAM>(&nUpper));
}

CWnd *CSpinButtonCtrl::SetBuddy(CWnd *pWndBuddy)
{
    return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy->GetSafeHwnd()))));
}
