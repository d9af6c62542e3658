// Dialog data exchange: DoDataExchange moves values between a window's controls and its
// members in both directions, and checks them on the way in.
#pragma once

class CWnd;

class CDataExchange {
public:
    BOOL m_bSaveAndValidate;
    CWnd *m_pDlgWnd;

    CDataExchange(CWnd *pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // The control the next check speaks of.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }
    // A value failed its check: focus goes back to the last prepared control and the exchange
    // stops; UpdateData answers FALSE.
    [[noreturn]] void Fail();

    HWND m_hWndLastControl = nullptr;
};

void DDX_Text(CDataExchange *pDX, int nIDC, CString &value);
void DDX_Text(CDataExchange *pDX, int nIDC, int &value);
// DWORD is UINT here, so this one serves both. A value that is no whole number (for these, one
// below zero too) is refused with the framework's prompt.
void DDX_Text(CDataExchange *pDX, int nIDC, UINT &value);
void DDX_Check(CDataExchange *pDX, int nIDC, int &value);
// nIDC is the first radio button of a group; the value is the index of the checked one, -1 for none.
void DDX_Radio(CDataExchange *pDX, int nIDC, int &value);
// The control's object takes the control's messages from the first exchange on.
void DDX_Control(CDataExchange *pDX, int nIDC, CWnd &rControl);
// Lists and combo boxes. The String forms take the chosen item's text (a combo box with an edit
// part: what is typed there) and choose the first item that begins with the value (Exact: that
// equals it, case aside); a value no item matches goes into a combo box's edit part. The Index
// forms take and choose by position, -1 for none.
void DDX_CBString(CDataExchange *pDX, int nIDC, CString &value);
void DDX_CBStringExact(CDataExchange *pDX, int nIDC, CString &value);
void DDX_CBIndex(CDataExchange *pDX, int nIDC, int &index);
void DDX_LBString(CDataExchange *pDX, int nIDC, CString &value);
void DDX_LBIndex(CDataExchange *pDX, int nIDC, int &index);
void DDV_MaxChars(CDataExchange *pDX, const CString &value, int nChars);
void DDV_MinMaxInt(CDataExchange *pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange *pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxDWord(CDataExchange *pDX, DWORD value, DWORD minVal, DWORD maxVal);
