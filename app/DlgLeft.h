// The left pane: a tree of the right pane's views under the product's name. Choosing an item
// shows its view; the root cannot be chosen and nothing can be folded away.
#pragma once

#include <afxcmn.h>
#include <afxdialog.h>

class CDlgRight;

class CDlgLeft : public CDialog {
public:
    explicit CDlgLeft(CWnd *pParent = NULL);

    // The pane whose views the tree chooses, and the frame whose accelerators work while the
    // tree has the focus.
    void SetRightPane(CDlgRight *right) { m_Right = right; }
    void SetFrameAccelerators(HWND frame, HACCEL accelerators);

    void SelectDriveList();
    void SelectMountedList();
    void SelectVolumeList();
    void SelectRegisteredList();
    void SelectSearch();

    CTreeCtrl &Tree() { return m_Tree; }

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG *pMsg) override;
    afx_msg void OnSelChanging(NMHDR *pNMHDR, LRESULT *pResult);
    afx_msg void OnItemExpanding(NMHDR *pNMHDR, LRESULT *pResult);
    afx_msg void OnIgnoredNotice(NMHDR *pNMHDR, LRESULT *pResult);
    DECLARE_MESSAGE_MAP()

private:
    void FillImages();
    void InsertItems();
    void SelectIfPresent(HTREEITEM item);

    // While TRUE the next expansion or collapse is let through, once.
    BOOL m_ExpandOnce;
    CTreeCtrl m_Tree;
    HTREEITEM m_DriveList;
    HTREEITEM m_MountedList;
    HTREEITEM m_VolumeList;
    HTREEITEM m_RegisteredList;
    HTREEITEM m_Search;
    CDlgRight *m_Right;
    HWND m_Frame;
    HACCEL m_Accelerators;
};
