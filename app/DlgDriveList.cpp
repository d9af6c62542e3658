/*
 * Builds one row per listed drive and opens the properties of the selected one. The first column
 * holds the drive root itself, and OnProperty reads it back from there as the key, so that text
 * must stay a plain root. The columns are added before FillDriveList runs, which clears the rows
 * first and can therefore be called again.
 */
#include "app/DlgDriveList.h"

#include "app/DialogLists.h"
#include "app/DlgDrvProperty.h"
#include "app/resource.h"
#include "engine/FileSystemName.h"

static const DWORD FullRowSelectAndHeaderDrag = 0x30;

// IDOK is the Property button here. Mapping it replaces the default OK handling, so the dialog
// stays open for another drive.
BEGIN_MESSAGE_MAP(CDlgDriveList, CDialog)
ON_BN_CLICKED(IDOK, OnProperty)
END_MESSAGE_MAP()

CDlgDriveList::CDlgDriveList(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent)
    : CDialog(IDD_DRIVE_LIST, pParent), m_DriverClient(driverClient), m_VolumeStore(volumeStore)
{
}

void CDlgDriveList::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DRIVE_LIST, m_DriveList);
    DDX_Control(pDX, IDOK, m_PropertyButton);
    DDX_Control(pDX, IDCANCEL, m_CloseButton);
}

BOOL CDlgDriveList::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_DriveList.SetExtendedStyle(FullRowSelectAndHeaderDrag);
    static const DialogListColumn columns[] = {{IDS_COLUMN_DRIVE, LVCFMT_LEFT, 50},
                                               {IDS_COLUMN_TYPE, LVCFMT_LEFT, 115},
                                               {IDS_COLUMN_SIZE, LVCFMT_RIGHT, 80},
                                               {IDS_COLUMN_CIPHER, LVCFMT_LEFT, 120},
                                               {IDS_COLUMN_FORMAT, LVCFMT_LEFT, 100}};
    AddListColumns(m_DriveList, columns, 5);
    FillDriveList();
    return TRUE;
}

// Network drives, RAM disks and drives of no known type are not listed.
void CDlgDriveList::AddDriveRow(HIMAGELIST images, LPCSTR root)
{
    CString typeText = GetDriveTypeName(root);
    if (typeText.IsEmpty())
        return;
    CString cipher;
    if (m_DriverClient.IsDriveMounted(root)) {
        CString mark;
        mark.LoadString(IDS_MOUNTED_LABEL);
        typeText += "(" + mark + ")";
        cipher = m_DriverClient.GetDriveCipherName(root);
    }
    if (CString(root).CompareNoCase("A:\\") == 0)
        typeText.LoadString(IDS_FLOPPY_TYPE);
    // These are the texts of columns 1 to 4, as column 0 is the root: the size, texts[1], goes to
    // column 2. The array must keep the order of the columns in OnInitDialog.
    const CString texts[] = {typeText, FormatSizeText(m_DriverClient.GetDriveSize(root)), cipher,
                             GetFileSystemName(root)};
    int image = AddSmallShellIcon(images, root);
    int row = m_DriveList.AddRow(m_DriveList.GetItemCount(), root, 0);
    SetRowImage(m_DriveList, row, image);
    // An empty text leaves its cell blank, as the cipher does for a drive that is not mounted.
    for (int column = 0; column < 4; column++)
        if (!texts[column].IsEmpty())
            m_DriveList.SetItemText(row, column + 1, texts[column]);
}

void CDlgDriveList::FillDriveList()
{
    m_DriveList.DeleteAllItems();
    HIMAGELIST images = AttachListImages(m_DriveList);
    CStringArray roots;
    CDWordArray positions;
    // `positions` is filled because the call asks for it; the rows need the roots alone.
    ReadDriveRoots(roots, positions);
    for (INT_PTR i = 0; i < roots.GetSize(); i++)
        AddDriveRow(images, roots[i]);
}

void CDlgDriveList::OnProperty()
{
    int row = m_DriveList.SelectedRow();
    if (row < 0) {
        AfxMessageBox(IDS_SELECT_DRIVE, MB_OK);
        return;
    }
    ShowDriveProperty(m_DriveList.GetItemText(row, 0), m_DriverClient, m_VolumeStore);
}
