// The dialogs the frame's two docking bars host: a tree of folders on the left, one of which
// refuses to open, and a list-kit list of a thousand files along the top.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxlistkit.h>

namespace framedemo {

// The rows the file list is filled with.
constexpr int file_rows = 1000;

class CTreePane : public CDialog {
public:
    CTreeCtrl m_tree;
    // The folder whose expansion the pane refuses, as a folder one may not look into.
    HTREEITEM m_hLocked = nullptr;
    int m_nRefusals = 0;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnItemExpanding(NMHDR *pNMHDR, LRESULT *pResult);
    DECLARE_MESSAGE_MAP()

private:
    void FillFolders();
};

class CListPane : public CDialog {
public:
    CListCtrlEx m_list;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void FillFiles();
};

} // namespace framedemo
