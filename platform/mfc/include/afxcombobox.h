// CComboBox: the ComboBox class's messages as members.
#pragma once

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create("ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
    }

    int AddString(LPCTSTR lpszString) { return ItemCall(CB_ADDSTRING, 0, lpszString); }
    int InsertString(int nIndex, LPCTSTR lpszString) { return ItemCall(CB_INSERTSTRING, nIndex, lpszString); }
    // The count of items left, or CB_ERR.
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    int GetLBText(int nIndex, LPTSTR lpszText) const { return ItemCall(CB_GETLBTEXT, nIndex, lpszText); }
    void GetLBText(int nIndex, CString &rString) const;
    int GetLBTextLen(int nIndex) const
    {
        return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)));
    }
    DWORD_PTR GetItemData(int nIndex) const
    {
        return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return static_cast<int>(
            SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
    }
    void *GetItemDataPtr(int nIndex) const { return reinterpret_cast<void *>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void *pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
    // The first item from after nStartAfter (-1: from the top) that begins with the text, or CB_ERR.
    int FindString(int nStartAfter, LPCTSTR lpszString) const { return ItemCall(CB_FINDSTRING, nStartAfter, lpszString); }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
    {
        return ItemCall(CB_FINDSTRINGEXACT, nIndexStart, lpszFind);
    }
    // Chooses the item FindString finds; its index, or CB_ERR with the choice unchanged.
    int SelectString(int nStartAfter, LPCTSTR lpszString) { return ItemCall(CB_SELECTSTRING, nStartAfter, lpszString); }

    void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt)); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    // The edit part's limit in characters (0: the largest); FALSE for a drop-down list.
    BOOL LimitText(int nMaxChars) { return SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars)) == TRUE; }
    // The selection of the edit part: its start in the low word, its end in the high word.
    DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
    BOOL SetEditSel(int nStartChar, int nEndChar)
    {
        return SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)) == TRUE;
    }

private:
    int ItemCall(UINT message, int nIndex, LPCTSTR lpszItem) const
    {
        return static_cast<int>(SendMessage(message, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszItem)));
    }
};
