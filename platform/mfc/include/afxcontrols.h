// The standard controls as framework classes: thin wrappers over the controls' own messages.
#pragma once

// Wraps the standard button, edit, static and list box windows, turning calls into the controls'
// own messages. Each Create names the system's window class and leaves the rest to CWnd::Create;
// from then on state lives in the control, and getters ask for it anew. Results are the control's
// raw answers, so list box calls report failure as LB_ERR, a negative number. List box calls that
// carry text share ItemCall.
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create("Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
    }
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    // Changes only the pushed look; it neither checks the button nor notifies the parent.
    void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight)); }
    // The kind of button is a number in the low four bits, not a set of flags, so compare the
    // result with ==, as in GetButtonStyle() == BS_GROUPBOX.
    UINT GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
    // Acts like a mouse click: the parent gets BN_CLICKED and its handler runs before this
    // returns.
    void Click() { SendMessage(BM_CLICK); }
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create("Edit", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int &nStartChar, int &nEndChar) const;
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE)
    {
        // With nothing selected the text goes in at the caret.
        SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
    }
    // Limits what a person can type; text already there or set by the program may be longer. 0
    // means the largest limit.
    void SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
    UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
    // The cast to BYTE stops a character above 127 from being sign-extended. A zero character
    // shows the text as typed.
    void SetPasswordChar(TCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<BYTE>(ch)); }
    // An empty edit control still counts one line.
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID = 0xFFFF)
    {
        return CWnd::Create("Static", lpszText, dwStyle, rect, pParentWnd, nID);
    }
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
    HBITMAP SetBitmap(HBITMAP hBitmap)
    {
        // The static control needs the SS_BITMAP style. The previous bitmap is returned, and
        // deleting it is left to the caller.
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create("ListBox", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // The 0 is unused by this message. In a sorted list the item lands anywhere, so use the
    // returned index; InsertString does not sort.
    int AddString(LPCTSTR lpszItem) { return ItemCall(LB_ADDSTRING, 0, lpszItem); }
    int InsertString(int nIndex, LPCTSTR lpszItem) { return ItemCall(LB_INSERTSTRING, nIndex, lpszItem); }
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // For single-selection lists; -1 clears the choice and answers LB_ERR without a failure.
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    int GetSel(int nIndex) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(nIndex))); }
    int SetSel(int nIndex, BOOL bSelect = TRUE)
    {
        // For multiple-selection lists. Here the flag is in wParam and the index in lParam; an
        // index of -1 applies to every item.
        return static_cast<int>(SendMessage(LB_SETSEL, bSelect, nIndex));
    }
    int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
    void GetText(int nIndex, CString &rString) const;
    int GetTextLen(int nIndex) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex))); }
    DWORD_PTR GetItemData(int nIndex) const
    {
        return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
    }
    // The search starts after nStartAfter and wraps: with 5 items and 2 given, it tries 3, 4, 0,
    // 1, 2. Pass -1 to start at the top.
    int FindString(int nStartAfter, LPCTSTR lpszItem) const { return ItemCall(LB_FINDSTRING, nStartAfter, lpszItem); }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
    {
        return ItemCall(LB_FINDSTRINGEXACT, nIndexStart, lpszFind);
    }
    int SelectString(int nStartAfter, LPCTSTR lpszItem) { return ItemCall(LB_SELECTSTRING, nStartAfter, lpszItem); }

private:
    int ItemCall(UINT message, int nIndex, LPCTSTR lpszItem) const
    {
        // An owner-drawn list without LBS_HASSTRINGS stores the pointer itself, not the text, so
        // what it points to must then stay alive.
        return static_cast<int>(SendMessage(message, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszItem)));
    }
};
