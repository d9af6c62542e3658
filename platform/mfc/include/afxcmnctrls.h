// The tree view, extended combo box, animation and tool tip controls as framework classes:
// thin wrappers over the controls' own messages.
#pragma once

// Sends each call on to a common control's window as a message, so an object needs its window
// before its calls mean anything. The classes add no data of their own; getters ask the control
// again instead of reading a cached value. In the tree, the walk goes through GetNextItem and the
// choosing through Select, each told by a TVGN_ code what is wanted, while Handle packs an item
// for the message. Text travels in the ANSI forms of the messages and structures. Image list calls
// convert between CImageList objects and raw handles on the way in and out.
class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create(WC_TREEVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
    }

    HTREEITEM InsertItem(LPTVINSERTSTRUCTA lpInsertStruct)
    {
        // The control answers with the new item's handle, or null when it inserted nothing; keep
        // the handle, since items have no index.
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(lpInsertStruct)));
    }
    HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                         LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
    HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST)
    {
        // The mask names the text alone, so the zeros for images, state and lParam are only
        // placeholders.
        return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
    }
    // A literal 0 picks this overload, not the one taking a parent: InsertItem("x", 0, 0) sets
    // both images to 0 and inserts under the root.
    HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST)
    {
        return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0,
                          hParent, hInsertAfter);
    }
    // Deleting an item takes its whole subtree along. A null handle counts as the root for this
    // message and empties the tree, so check a looked-up handle first.
    BOOL DeleteItem(HTREEITEM hItem) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, Handle(hItem))); }
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    // nCode is a TVE_ action. TVE_COLLAPSERESET, which also removes the children, works only
    // combined with TVE_COLLAPSE.
    BOOL Expand(HTREEITEM hItem, UINT nCode) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, nCode, Handle(hItem))); }

    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const
    {
        // The relation goes in wParam and the starting item in lParam; null comes back when there
        // is no such item, which ends a walk over siblings. Relations that belong to the whole
        // tree, such as the root or the caret, are asked with a null item.
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, nCode, Handle(hItem)));
    }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    // The starting item must itself be visible.
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }

    // With TVGN_CARET or TVGN_DROPHILITE a null item clears that mark. Choosing an item under a
    // collapsed parent expands the parent.
    BOOL Select(HTREEITEM hItem, UINT nCode) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, nCode, Handle(hItem))); }
    BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
    BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM hItem) { return Select(hItem, TVGN_FIRSTVISIBLE); }

    // The caller sets hItem and the mask first. To read text it also supplies pszText and
    // cchTextMax, and must read the result through pszText afterwards, as the control may point it
    // elsewhere.
    BOOL GetItem(TVITEMA *pItem) const { return static_cast<BOOL>(SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(TVITEMA *pItem) { return static_cast<BOOL>(SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(pItem))); }
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    BOOL GetItemImage(HTREEITEM hItem, int &nImage, int &nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const
    {
        // This message wants the item in wParam and the mask in lParam, so Handle, which makes an
        // LPARAM, is not used.
        return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nStateMask));
    }
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
    // This is how many items fit in the window, not how many exist; it can exceed GetCount.
    UINT GetVisibleCount() const { return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT)); }
    UINT GetIndent() const { return static_cast<UINT>(SendMessage(TVM_GETINDENT)); }
    void SetIndent(UINT nIndent) { SendMessage(TVM_SETINDENT, nIndent); }
    SHORT GetItemHeight() const { return static_cast<SHORT>(SendMessage(TVM_GETITEMHEIGHT)); }
    // The answer is the previous height. A height of -1 restores the default, and without
    // TVS_NONEVENHEIGHT an odd height is rounded down, so 17 becomes 16.
    SHORT SetItemHeight(SHORT cyHeight) { return static_cast<SHORT>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(cyHeight))); }
    CImageList *SetImageList(CImageList *pImageList, int nImageListType)
    {
        // A null pImageList detaches the current list. The control does not destroy its lists, so
        // the one passed in must outlive its use here, and the previous one, which is returned,
        // remains the program's to dispose of.
        HIMAGELIST list = pImageList ? pImageList->GetSafeHandle() : nullptr;
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
            SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), reinterpret_cast<LPARAM>(list))));
    }
    CImageList *GetImageList(int nImageListType) const
    {
        return CImageList::FromHandle(
            reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(nImageListType))));
    }
    // FALSE is no failure: the control also answers zero when it had to expand a parent or had no
    // need to scroll.
    BOOL EnsureVisible(HTREEITEM hItem) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, Handle(hItem))); }
    // Only the direct children of hItem are sorted, because wParam is 0.
    BOOL SortChildren(HTREEITEM hItem) { return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, Handle(hItem))); }
    HTREEITEM HitTest(CPoint pt, UINT *pFlags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO *pHitTestInfo) const
    {
        // The caller fills in pt, in client coordinates; the control fills in flags and hItem.
        // Null means that no item is there.
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
    }
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;

private:
    static LPARAM Handle(HTREEITEM hItem) { return reinterpret_cast<LPARAM>(hItem); }
};

// Over the extended combo box; the plain combo box's calls it answers are here too.
class CComboBoxEx : public CWnd {
    DECLARE_DYNAMIC(CComboBoxEx)
public:
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create(WC_COMBOBOXEXA, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int InsertItem(const COMBOBOXEXITEMA *pCBItem)
    {
        // An iItem of -1 appends. The answer is the new index, or -1 on failure.
        return static_cast<int>(SendMessage(CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pCBItem)));
    }
    // The answer is the count of items left, or CB_ERR for a bad index.
    int DeleteItem(int iIndex) { return static_cast<int>(SendMessage(CBEM_DELETEITEM, static_cast<WPARAM>(iIndex))); }
    // Set the mask and iItem before the call; an iItem of -1 means the item shown in the edit
    // part.
    BOOL GetItem(COMBOBOXEXITEMA *pCBItem) { return static_cast<BOOL>(SendMessage(CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(pCBItem))); }
    BOOL SetItem(const COMBOBOXEXITEMA *pCBItem)
    {
        return static_cast<BOOL>(SendMessage(CBEM_SETITEMA, 0, reinterpret_cast<LPARAM>(pCBItem)));
    }
    CImageList *SetImageList(CImageList *pImageList)
    {
        HIMAGELIST list = pImageList ? pImageList->GetSafeHandle() : nullptr;
        return CImageList::FromHandle(
            reinterpret_cast<HIMAGELIST>(SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list))));
    }
    CImageList *GetImageList() const
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(CBEM_GETIMAGELIST)));
    }
    BOOL HasEditChanged() { return static_cast<BOOL>(SendMessage(CBEM_HASEDITCHANGED)); }
    // The inner combo box belongs to the extended control, which destroys it; don't destroy it
    // through this pointer.
    CWnd *GetComboBoxCtrl() { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(CBEM_GETCOMBOCONTROL))); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // Passing -1 clears the choice and answers CB_ERR even though nothing failed.
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    DWORD_PTR GetItemData(int nIndex) const
    {
        // CB_ERR arrives here as the largest DWORD_PTR, so an item storing that value looks like
        // an error.
        return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
    }
};

class CAnimateCtrl : public CWnd {
    DECLARE_DYNAMIC(CAnimateCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
    {
        return CWnd::Create(ANIMATE_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // A clip of the resource module, by name or number, else a file of that name.
    BOOL Open(LPCTSTR lpszFileName)
    {
        return static_cast<BOOL>(SendMessage(ACM_OPENA, reinterpret_cast<WPARAM>(AfxGetResourceHandle()),
                                             reinterpret_cast<LPARAM>(lpszFileName)));
    }
    // The number is carried as a pointer value and never read as text; ACM_OPEN tells the two
    // apart by its high part being zero.
    BOOL Open(UINT nID) { return Open(MAKEINTRESOURCEA(nID)); }
    BOOL Play(UINT nFrom, UINT nTo, UINT nRep)
    {
        // Both frames share one lParam, the first in the low word and the last in the high word,
        // so frame numbers must fit 16 bits. An nTo of -1 keeps 0xFFFF there and means the last
        // frame; an nRep of -1 repeats without end.
        return static_cast<BOOL>(SendMessage(ACM_PLAY, nRep, MAKELONG(nFrom, nTo)));
    }
    BOOL Stop() { return static_cast<BOOL>(SendMessage(ACM_STOP)); }
    // Opening with no clip name is how the control unloads its clip.
    BOOL Close() { return static_cast<BOOL>(SendMessage(ACM_OPENA)); }
    // Playing one frame once leaves it showing: Seek(5) plays from 5 to 5.
    BOOL Seek(UINT nTo) { return Play(nTo, nTo, 1); }
    BOOL IsPlaying() const { return static_cast<BOOL>(SendMessage(ACM_ISPLAYING)); }
};

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    BOOL Create(CWnd *pParentWnd, DWORD dwStyle = 0);
    // A tool with no id is the whole of pWnd; one with an id is that rectangle of pWnd.
    BOOL AddTool(CWnd *pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACKA, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd *pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    // Window and id together name a tool, so pass the same pair that AddTool was given.
    void DelTool(CWnd *pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd *pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(UINT nIDText, CWnd *pWnd, UINT_PTR nIDTool = 0);
    void GetText(CString &str, CWnd *pWnd, UINT_PTR nIDTool = 0) const;
    // The tip notices the mouse over a tool only if that window's mouse messages are relayed here
    // or the tool was added with TTF_SUBCLASS.
    void RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
    void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate); }
    void Pop() { SendMessage(TTM_POP); }
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
    // Sets three times in proportion, in milliseconds: 500 gives 500 before the tip appears, 5000
    // for it to stay and 100 between tools.
    void SetDelayTime(UINT nDelay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(nDelay, 0)); }
    // Despite its name, dwDuration is the TTDT_ code choosing which delay to set, and iTime is the
    // time. Only the low word is sent, so 70000 would go out as 4464.
    void SetDelayTime(DWORD dwDuration, int iTime) { SendMessage(TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0)); }
    int GetDelayTime(DWORD dwDuration) const { return static_cast<int>(SendMessage(TTM_GETDELAYTIME, dwDuration)); }
    // Setting a width lets long text break into several lines; -1 removes the limit. The answer is
    // the previous width.
    int SetMaxTipWidth(int iWidth) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth)); }

private:
    static TTTOOLINFOA ToolOf(CWnd *pWnd, UINT_PTR nIDTool);
};
