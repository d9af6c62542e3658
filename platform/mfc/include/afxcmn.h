// The common controls as framework classes: each a CWnd over its window class's messages.
#pragma once

#include "afxwin.h"

#include <commctrl.h>

#include "afximagelist.h"
#include "afxcmnctrls.h"
#include "afxlistctrl.h"

class CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);
    BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    BOOL AddButtons(int nNumButtons, LPCTBBUTTON lpButtons)
    {
        return static_cast<BOOL>(SendMessage(TB_ADDBUTTONS, static_cast<WPARAM>(nNumButtons),
                                             reinterpret_cast<LPARAM>(lpButtons)));
    }
    BOOL InsertButton(int nIndex, LPCTBBUTTON lpButton)
    {
        return static_cast<BOOL>(SendMessage(TB_INSERTBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpButton)));
    }
    BOOL DeleteButton(int nIndex) { return static_cast<BOOL>(SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(nIndex))); }
    int GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
    BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const
    {
        return static_cast<BOOL>(SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpButton)));
    }
    UINT CommandToIndex(UINT nID) const { return static_cast<UINT>(SendMessage(TB_COMMANDTOIDX, nID)); }
    BOOL EnableButton(int nID, BOOL bEnable = TRUE) { return set_state(TB_ENABLEBUTTON, nID, bEnable); }
    BOOL CheckButton(int nID, BOOL bCheck = TRUE) { return set_state(TB_CHECKBUTTON, nID, bCheck); }
    BOOL PressButton(int nID, BOOL bPress = TRUE) { return set_state(TB_PRESSBUTTON, nID, bPress); }
    BOOL HideButton(int nID, BOOL bHide = TRUE) { return set_state(TB_HIDEBUTTON, nID, bHide); }
    BOOL Indeterminate(int nID, BOOL bIndeterminate = TRUE) { return set_state(TB_INDETERMINATE, nID, bIndeterminate); }
    BOOL IsButtonEnabled(int nID) const { return SendMessage(TB_ISBUTTONENABLED, static_cast<WPARAM>(nID)) != 0; }
    BOOL IsButtonChecked(int nID) const { return SendMessage(TB_ISBUTTONCHECKED, static_cast<WPARAM>(nID)) != 0; }
    BOOL IsButtonPressed(int nID) const { return SendMessage(TB_ISBUTTONPRESSED, static_cast<WPARAM>(nID)) != 0; }
    BOOL IsButtonHidden(int nID) const { return SendMessage(TB_ISBUTTONHIDDEN, static_cast<WPARAM>(nID)) != 0; }
    int GetState(int nID) const { return static_cast<int>(SendMessage(TB_GETSTATE, static_cast<WPARAM>(nID))); }
    BOOL SetState(int nID, UINT nState) { return set_state(TB_SETSTATE, nID, static_cast<BOOL>(nState)); }
    BOOL SetButtonSize(CSize size) { return static_cast<BOOL>(SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(size.cx, size.cy))); }
    BOOL SetBitmapSize(CSize size) { return static_cast<BOOL>(SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(size.cx, size.cy))); }
    int AddBitmap(int nNumButtons, UINT nBitmapID);
    int AddBitmap(int nNumButtons, HBITMAP hBitmap);
    void AutoSize() { SendMessage(TB_AUTOSIZE); }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const
    {
        return static_cast<BOOL>(SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
    }
    int HitTest(LPPOINT ppt) const { return static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(ppt))); }
    // The lists stay the program's; each call answers the list the toolbar had before.
    CImageList *SetImageList(CImageList *pImageList) { return swap_list(TB_SETIMAGELIST, pImageList); }
    CImageList *GetImageList() const { return list_of(TB_GETIMAGELIST); }
    CImageList *SetHotImageList(CImageList *pImageList) { return swap_list(TB_SETHOTIMAGELIST, pImageList); }
    CImageList *GetHotImageList() const { return list_of(TB_GETHOTIMAGELIST); }
    CImageList *SetDisabledImageList(CImageList *pImageList) { return swap_list(TB_SETDISABLEDIMAGELIST, pImageList); }
    CImageList *GetDisabledImageList() const { return list_of(TB_GETDISABLEDIMAGELIST); }
    DWORD SetExtendedStyle(DWORD dwExStyle)
    {
        return static_cast<DWORD>(SendMessage(TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(dwExStyle)));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(TB_GETEXTENDEDSTYLE)); }
    void SetButtonStructSize(int nSize) { SendMessage(TB_BUTTONSTRUCTSIZE, static_cast<WPARAM>(nSize)); }

private:
    BOOL set_state(UINT message, int nID, BOOL bOn)
    {
        return static_cast<BOOL>(SendMessage(message, static_cast<WPARAM>(nID), MAKELONG(bOn, 0)));
    }
    CImageList *swap_list(UINT message, CImageList *pImageList)
    {
        HIMAGELIST list = pImageList ? pImageList->GetSafeHandle() : nullptr;
        return CImageList::FromHandle(
            reinterpret_cast<HIMAGELIST>(SendMessage(message, 0, reinterpret_cast<LPARAM>(list))));
    }
    CImageList *list_of(UINT message) const
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(message)));
    }
};

class CStatusBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CStatusBarCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    BOOL SetParts(int nParts, int *pWidths)
    {
        return static_cast<BOOL>(SendMessage(SB_SETPARTS, static_cast<WPARAM>(nParts), reinterpret_cast<LPARAM>(pWidths)));
    }
    int GetParts(int nParts, int *pParts) const
    {
        return static_cast<int>(SendMessage(SB_GETPARTS, static_cast<WPARAM>(nParts), reinterpret_cast<LPARAM>(pParts)));
    }
    BOOL SetText(LPCTSTR lpszText, int nPane, int nType)
    {
        return static_cast<BOOL>(SendMessage(SB_SETTEXT, static_cast<WPARAM>(nPane | nType), reinterpret_cast<LPARAM>(lpszText)));
    }
    CString GetText(int nPane, int *pType = nullptr) const;
    int GetTextLength(int nPane, int *pType = nullptr) const;
    BOOL GetRect(int nPane, LPRECT lpRect) const
    {
        return static_cast<BOOL>(SendMessage(SB_GETRECT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(lpRect)));
    }
    void SetSimple(BOOL bSimple = TRUE) { SendMessage(SB_SIMPLE, static_cast<WPARAM>(bSimple)); }
    BOOL IsSimple() const { return SendMessage(SB_ISSIMPLE) != 0; }
    void SetMinHeight(int nMin) { SendMessage(SB_SETMINHEIGHT, static_cast<WPARAM>(nMin)); }
};
