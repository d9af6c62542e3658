// The search for unsaved volumes: the user picks a folder or drives, and a worker walks them
// for containers while the dialog stays open; the finds go to the right pane's view 4.
#pragma once

#include "app/SearchWalk.h"

#include <afxcmn.h>
#include <afxdialog.h>

#include <vector>

class CDlgLeft;
class CDlgRight;

class CSearch : public CDialog {
public:
    CSearch(CDlgRight &right, CDlgLeft *left, CWnd *pParent = NULL);
    ~CSearch() override;

    // The locations offered, top to bottom, and the folders each one searches.
    int LocationCount() const { return static_cast<int>(m_Locations.size()); }
    CString LocationText(int index) const { return m_Locations[index].text; }
    std::vector<CString> LocationRoots(int index) const { return m_Locations[index].roots; }
    BOOL IsSearching() const { return m_Walk.IsRunning(); }

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnSearch();
    afx_msg void OnSelectLocation();
    afx_msg LRESULT OnSearchDone(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    struct Location {
        CString text;
        std::vector<CString> roots;
        BOOL browse = FALSE;
    };

    void FillLocations();
    void AddLocation(const CString &text, std::vector<CString> roots, LPCSTR iconPath, int indent, BOOL browse = FALSE);
    void StartSearch();
    void StopSearch();
    void ShowSearching(BOOL searching);
    void SelectBrowsedFolder(const CString &folder);

    CDlgRight &m_Right;
    CDlgLeft *m_Left;
    CComboBoxEx m_LocationBox;
    CImageList m_LocationImages;
    // Plays while a search runs.
    CAnimateCtrl m_Animation;
    std::vector<Location> m_Locations;
    CSearchWalk m_Walk;
};
