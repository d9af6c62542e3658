// The right pane: one report list showing one of five views of the drives and the user's
// volumes, rebuilt from the engine each time, and the commands on its selected row.
#pragma once

#include "app/ECListCtrlEx.h"
#include "engine/DriverClient.h"
#include "engine/SortStringArray.h"
#include "engine/VolumeStore.h"

#include <afxdialog.h>
#include <afximagelist.h>

#define VIEW_OVERVIEW 0
#define VIEW_MOUNTED 1
#define VIEW_VOLUMES 2
#define VIEW_REGISTERED 3
#define VIEW_SEARCH 4

class CDlgRight : public CDialog {
public:
    CDlgRight(CDriverClient &driverClient, CVolumeStore &store, CWnd *pParent = NULL);

    // The frame that runs Mount and Unmount for the context menu, and whose accelerators work
    // while the pane has the focus.
    void SetFrameAccelerators(HWND frame, HACCEL accelerators);
    // Where a saved partition volume's device name and serial come from.
    void SetDriveNameSource(DriveNameAndSerialSource source) { m_DriveNameSource = source; }

    void InsertColumns();
    BOOL ShowOverview();
    BOOL ShowMountedDrives();
    BOOL ShowVolumeList();
    BOOL ShowRegisteredDrives();
    BOOL ShowSearchResults();
    BOOL RefreshView();

    // The stored path a row text of a saved volume stands for.
    CString ResolveRowPath(const CString &rowText) const;
    // The path of a saved-volume or search row's record; empty for other rows.
    CString SelectedVolumePath() const;
    static CString GetShellDriveName(LPCSTR driveRoot);

    void OnSaveVolumeInfo();
    void OnDeleteVolumeInfo();
    void UnregisterSelectedDrive();
    // The drive whose properties the selected row leads to, or empty.
    CString PropertyDriveOfSelection();

    CECListCtrlEx &List() { return m_List; }
    int SelectedRow() const { return m_List.SelectedRow(); }
    const PaneRow *SelectedRecord() const;

    public:
    // The search's finds, from which view 4 is built.
    CSortStringArray SearchResultPaths;
    UINT RightPaneView;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG *pMsg) override;
    afx_msg void OnContextMenu(CWnd *pWnd, CPoint point);
    afx_msg void OnContextMount();
    afx_msg void OnContextUnmount();
    DECLARE_MESSAGE_MAP()

private:
    void BeginView(UINT view, BOOL alwaysFiveColumns);
    void EndView(BOOL restoreColumns);
    void NewViewImages();
    int AddShellIcon(LPCSTR path);
    int AddHeading(const CString &text, int kind);
    void AddSectionHeading(UINT textId);
    int AddDataRow(const PaneRow &row, LPCSTR iconPath, const CString *columns);
    int FindDriveRow(const CString &root) const;
    void AddDriveRows(BOOL overview);
    BOOL FillSavedVolumeRow(PaneRow &row, CString &iconPath, CString *columns);
    void AddSavedVolumeRows();
    BOOL IsListedPath(const CString &path) const;
    CString SearchRowSize(const CString &path);
    BOOL AddSearchRow(const CString &path, const CString &sizeText);

    UINT ContextMenuFor(int item, UINT grayed[3]) const;
    void SaveMountedVolume(const CString &root);
    CString StoredPathOfRow(const PaneRow &row);
    CString PropertyDriveOfRow(const PaneRow &row);

    CDriverClient &m_DriverClient;
    CVolumeStore &m_Store;
    CECListCtrlEx m_List;
    HIMAGELIST m_ViewImages = NULL;
    int m_NextRow = 0;
    HWND m_Frame;
    HACCEL m_Accelerators;
    DriveNameAndSerialSource m_DriveNameSource = NULL;
};
