/*
 * Sets up the right pane's list, rebuilds the view on show and passes keys and menu commands on.
 * RefreshView reloads the driver client's mount list, then hands over to the Show method that
 * RightPaneView selects. SelectedRecord gives the commands the record behind the selected row. The
 * frame and its accelerators stay NULL until SetFrameAccelerators is called, and until then Mount
 * and Unmount from the context menu do nothing.
 */
#include "app/DlgRight.h"

#include "app/FrameAccelerators.h"
#include "app/ResourceText.h"
#include "app/resource.h"

BEGIN_MESSAGE_MAP(CDlgRight, CDialog)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_CTX_UNREGISTER_DRIVE, UnregisterSelectedDrive)
ON_COMMAND(ID_CTX_SAVE_VOLUME_INFO, OnSaveVolumeInfo)
ON_COMMAND(ID_CTX_DELETE_VOLUME_INFO, OnDeleteVolumeInfo)
ON_COMMAND(ID_CTX_MOUNT, OnContextMount)
ON_COMMAND(ID_CTX_UNMOUNT, OnContextUnmount)
END_MESSAGE_MAP()

// The list's extended styles: full-row select, header drag and drop, label tips.
static const DWORD PaneListStyles = 0x8030;

struct PaneColumn {
    UINT heading;
    int format;
    int width;
};

// The order fixes the column numbers by which rows are filled elsewhere: 1 is the type, 2 the
// size, 3 the mount status, 4 the cipher.
static const PaneColumn PaneColumns[] = {
    {IDS_COLUMN_DRIVE, LVCFMT_LEFT, 177},         {IDS_COLUMN_TYPE, LVCFMT_RIGHT, 120},
    {IDS_COLUMN_SIZE, LVCFMT_RIGHT, 63},          {IDS_COLUMN_MOUNT_STATUS, LVCFMT_LEFT, 185},
    {IDS_COLUMN_CIPHER, LVCFMT_LEFT, 90},
};

CDlgRight::CDlgRight(CDriverClient &driverClient, CVolumeStore &store, CWnd *pParent)
    : CDialog(IDD_RIGHT_PANE, pParent), RightPaneView(VIEW_OVERVIEW), m_DriverClient(driverClient),
      m_Store(store), m_Frame(NULL), m_Accelerators(NULL)
{
}

void CDlgRight::SetFrameAccelerators(HWND frame, HACCEL accelerators)
{
    m_Frame = frame;
    m_Accelerators = accelerators;
}

void CDlgRight::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VOLUME_LIST, m_List);
}

BOOL CDlgRight::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_List to its control; the list cannot be
    // set up before that.
    CDialog::OnInitDialog();
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | PaneListStyles);
    InsertColumns();
    return TRUE;
}

// The pane lives in the frame; Enter in its list closes nothing.
void CDlgRight::OnOK()
{
    CDialog::OnOK();
}

void CDlgRight::InsertColumns()
{
    // The old columns go first, so that a repeated call, as from BeginView, leaves five columns
    // and not ten.
    m_List.RemoveColumns();
    for (const PaneColumn &column : PaneColumns)
        m_List.AddColumn(ResourceText(column.heading), column.format, column.width);
}

BOOL CDlgRight::RefreshView()
{
    m_DriverClient.LoadMountList();
    switch (RightPaneView) {
    case VIEW_OVERVIEW:
        return ShowOverview();
    case VIEW_MOUNTED:
        return ShowMountedDrives();
    case VIEW_VOLUMES:
        return ShowVolumeList();
    case VIEW_REGISTERED:
        return ShowRegisteredDrives();
    // The search view ends here too: the mount list is fresh, but the rows stay as they are.
    default:
        return TRUE;
    }
}

const PaneRow *CDlgRight::SelectedRecord() const
{
    // With no selection a negative row number goes in, so callers test the result for NULL.
    return m_List.RowRecord(m_List.SelectedRow());
}

CString CDlgRight::SelectedVolumePath() const
{
    const PaneRow *row = SelectedRecord();
    if (!row || (row->subject != ROW_SAVED && row->subject != ROW_SEARCH_HIT))
        return CString();
    return row->path;
}

BOOL CDlgRight::PreTranslateMessage(MSG *pMsg)
{
    // Tested ahead of the frame's accelerators; returning TRUE keeps the key from them and from
    // the list.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE && RightPaneView == VIEW_REGISTERED &&
        ::GetFocus() == m_List.GetSafeHwnd()) {
        UnregisterSelectedDrive();
        return TRUE;
    }
    if (OfferToFrameAccelerators(pMsg, m_Frame, m_Accelerators))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// Mount and Unmount are the frame's; it reads the selection itself.
void CDlgRight::OnContextMount()
{
    if (m_Frame)
        ::SendMessageA(m_Frame, WM_COMMAND, ID_MOUNT, 0);
}

void CDlgRight::OnContextUnmount()
{
    if (m_Frame)
        ::SendMessageA(m_Frame, WM_COMMAND, ID_UNMOUNT, 0);
}
