/*
 * Runs the dialog that registers an external drive by its name and serial number. Opening it fills
 * the list with each present drive that has an offered name, is not mounted and has a serial to be
 * found. The serial travels with the row as item data, and the register handler takes it from
 * there to store the pair in RegisteredDriveList. SetPanes has to be called before the dialog runs
 * if the main window is to show the new entry.
 */
#include "app/Regmedia.h"

#include "app/DialogLists.h"
#include "app/DlgLeft.h"
#include "app/DlgRight.h"
#include "app/DialogLook.h"
#include "app/resource.h"
#include "engine/DriveNameAndSerial.h"
#include "engine/RegisteredDrives.h"

static const int ListImageCount = 25;

BEGIN_MESSAGE_MAP(CRegmedia, CDialog)
ON_BN_CLICKED(IDOK, OnClickedRegister)
ON_BN_CLICKED(IDCANCEL, OnClickedClose)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CRegmedia::CRegmedia(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent)
    : CDialog(IDD_REGISTER_DRIVE, pParent), m_DriverClient(driverClient), m_VolumeStore(volumeStore), m_Left(NULL),
      m_Right(NULL)
{
}

void CRegmedia::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    // This ties m_DriveList to its control. It runs inside CDialog::OnInitDialog, so the list may
    // be used only after that call.
    DDX_Control(pDX, IDC_REGISTER_LIST, m_DriveList);
}

BOOL CRegmedia::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadDialogBackground(m_Background);
    SetDialogTitleFont(*GetDlgItem(IDC_DIALOG_TITLE), m_TitleFont);
    m_DriveList.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    CString heading;
    heading.LoadString(IDS_COLUMN_REMOVABLE_DRIVE);
    m_DriveList.InsertColumn(0, heading, LVCFMT_LEFT, 250);
    heading.LoadString(IDS_COLUMN_SERIAL);
    m_DriveList.InsertColumn(1, heading, LVCFMT_LEFT, 222);
    FillDriveList();
    return TRUE;
}

// A removable drive is named by its USB device; a fixed one only when it hangs on an external
// bus, by its product id. Any other drive is not offered.
CString CRegmedia::OfferedDriveName(const CString &root) const
{
    UINT type = GetDriveTypeA(root);
    if (type == DRIVE_REMOVABLE)
        return UsbDriveName(root);
    CString productId;
    STORAGE_BUS_TYPE bus = BusTypeUnknown;
    // One query delivers both the product id and the bus, and the bus then decides whether the id
    // is given out.
    if (type != DRIVE_FIXED || !ReadDriveProductId(root, productId, &bus))
        return CString();
    return bus == BusTypeUsb || bus == BusType1394 ? productId : CString();
}

// An encrypted partition has no volume information of its own: its serial is the one the store
// kept for its device.
BOOL CRegmedia::FindDriveSerial(const CString &root, DWORD *serial) const
{
    if (GetVolumeInformationA(root, NULL, 0, serial, NULL, NULL, NULL, 0))
        return TRUE;
    CString devicePath = m_DriverClient.DriveRootToDevicePath(root);
    VolumeStoreRecord record;
    if (devicePath.IsEmpty() || !m_VolumeStore.ReadRecord(devicePath, &record))
        return FALSE;
    *serial = record.Value;
    // A stored value of 0 counts as no serial, which keeps the drive off the list.
    return *serial != 0;
}

void CRegmedia::FillDriveList()
{
    m_DriveList.DeleteAllItems();
    m_Images.DeleteImageList();
    m_Images.Create(16, 16, ILC_MASK, ListImageCount, 0);
    HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_PANE_FIRST));
    m_Images.Add(icon);
    m_Images.Add(icon);
    m_DriveList.SetImageList(&m_Images, LVSIL_SMALL);
    CStringArray roots;
    ReadPresentDriveRoots(roots);
    for (INT_PTR i = 0; i < roots.GetSize(); ++i) {
        const CString &root = roots[i];
        CString name = OfferedDriveName(root);
        DWORD serial = 0;
        // The tests run from left to right, so the serial is looked up only for a drive that has a
        // name and is not mounted.
        if (name.IsEmpty() || m_DriverClient.IsDriveMounted(root) || !FindDriveSerial(root, &serial))
            continue;
        // Inserting at 0 puts each drive above the earlier ones, so the returned row is the one to
        // fill, not the loop index.
        int row = m_DriveList.InsertItem(0, name, 0);
        m_DriveList.SetItemData(row, serial);
        CString serialText;
        // The serial is unsigned: 0x80000000 has to read 2147483648, not a negative number.
        serialText.Format("%u", serial);
        m_DriveList.SetItemText(row, 1, serialText);
    }
}

void CRegmedia::OnClickedRegister()
{
    UpdateData(TRUE);
    // The question comes before the selection is checked, so a Yes is kept even if the handler
    // then returns for a missing selection or a drive already registered.
    if (!RegisteredDriveList::IsPermitOnlyRegistered() &&
        AfxMessageBox(IDS_CONFIRM_PERMIT_ONLY_REGISTERED, MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
        RegisteredDriveList::SetPermitOnlyRegistered(1);
    POSITION position = m_DriveList.GetFirstSelectedItemPosition();
    if (position == NULL) {
        AfxMessageBox(IDS_SELECT_VOLUME, MB_OK);
        return;
    }
    // Only the first selected row is registered.
    int row = m_DriveList.GetNextSelectedItem(position);
    CString name = m_DriveList.GetItemText(row, 0);
    DWORD serial = static_cast<DWORD>(m_DriveList.GetItemData(row));
    // Name and serial are looked up together, and an index of 0 or more means the pair is already
    // listed. The dialog then stays open for another choice.
    if (RegisteredDriveList::Find(name, serial) >= 0) {
        AfxMessageBox(IDS_ALREADY_REGISTERED, MB_OK);
        return;
    }
    RegisteredDriveList::Add(name, serial);
    // The panes are refreshed after the entry is added, so that they can show it, and before the
    // dialog closes.
    ShowRegisteredDrives();
    EndDialog(IDOK);
}

void CRegmedia::ShowRegisteredDrives()
{
    // Each pane is optional and checked on its own.
    if (m_Left != NULL)
        m_Left->SelectRegisteredList();
    if (m_Right != NULL)
        m_Right->RefreshView();
}

void CRegmedia::OnClickedClose()
{
    UpdateData(TRUE);
    EndDialog(IDCANCEL);
}

BOOL CRegmedia::OnEraseBkgnd(CDC *pDC)
{
    PaintDialogBackground(*this, *pDC, m_Background);
    // TRUE tells Windows that the background is done, so it does not erase over the picture.
    return TRUE;
}

HBRUSH CRegmedia::OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
{
    int id = pWnd->GetDlgCtrlID();
    // Just the title and subtitle are drawn transparently over the background; other controls keep
    // the default colours.
    if (nCtlColor == CTLCOLOR_STATIC && (id == IDC_DIALOG_TITLE || id == IDC_REGISTER_SUBTITLE))
        return TransparentText(*pDC, RGB(0, 0, 0));
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
