/*
 * Collects what is known of one drive into string members and shows them in a modal dialog.
 * ShowDriveProperty sets the root before DoModal; OnInitDialog then reads the values and copies
 * them to the controls in one UpdateData call. A value that cannot be found leaves its field
 * empty.
 */
#include "app/DlgDrvProperty.h"

#include "app/resource.h"
#include "engine/VolumeStore.h"

#include <shellapi.h>
#include <shlwapi.h>

// A container's path is shown shortened to this width, terminator included.
static const UINT LocationWidth = 20;

CDlgDrvProperty::CDlgDrvProperty(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent)
    : CDialog(IDD_DRIVE_PROPERTY, pParent), m_DriverClient(driverClient), m_VolumeStore(volumeStore),
      m_LargeIcon(NULL)
{
}

CDlgDrvProperty::~CDlgDrvProperty()
{
    // An icon from SHGetFileInfo belongs to the caller, and the static control only displays it,
    // so it is freed here, after the dialog has closed.
    if (m_LargeIcon != NULL)
        DestroyIcon(m_LargeIcon);
}

void CDlgDrvProperty::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PROPERTY_DRIVE, m_DriveRoot);
    DDX_Text(pDX, IDC_PROPERTY_LABEL, m_VolumeLabel);
    DDX_Text(pDX, IDC_PROPERTY_TYPE, m_TypeText);
    DDX_Text(pDX, IDC_PROPERTY_FILE_SYSTEM, m_FileSystemName);
    DDX_Text(pDX, IDC_PROPERTY_SIZE, m_SizeText);
    DDX_Text(pDX, IDC_PROPERTY_KIVELED, m_KiveledText);
    DDX_Text(pDX, IDC_PROPERTY_LOCATION, m_Location);
    DDX_Text(pDX, IDC_PROPERTY_CIPHER, m_CipherName);
    DDX_Control(pDX, IDOK, m_OkButton);
    DDX_Control(pDX, IDC_DRIVE_ICON, m_DriveIcon);
}

// A container is located by its path, a partition or disk by the drive that hosts it.
void CDlgDrvProperty::ReadMountedProperties()
{
    m_KiveledText.LoadString(IDS_YES);
    m_CipherName = m_DriverClient.GetDriveCipherName(m_DriveRoot);
    CString volumePath = m_DriverClient.GetMountedVolumePath(m_DriveRoot);
    // Eight is the length of "\Device\". A container such as "C:\Data\box.qvd" gives "C:\Data\",
    // which differs, and so takes the path branch.
    if (volumePath.Left(8).CompareNoCase("\\Device\\") != 0) {
        char shortened[MAX_PATH + 1] = "";
        PathCompactPathExA(shortened, volumePath, LocationWidth, 0);
        m_Location = shortened;
        return;
    }
    int host = m_DriverClient.DeviceToDrive(volumePath);
    // Drive numbers start at 0 for A, so host 2 reads "C:\". Without a host letter the location
    // stays empty.
    if (host >= 0)
        m_Location.Format("%c:\\", 'A' + host);
}

void CDlgDrvProperty::ReadProperties()
{
    char label[MAX_PATH + 1] = "", fileSystem[MAX_PATH + 1] = "";
    // This fails for a drive without a readable medium, for example; label and file system then
    // stay empty and the other fields are still filled.
    if (GetVolumeInformationA(m_DriveRoot, label, MAX_PATH, NULL, NULL, NULL, fileSystem, MAX_PATH)) {
        m_VolumeLabel = label;
        m_FileSystemName = fileSystem;
    }
    m_TypeText = GetDriveTypeName(m_DriveRoot);
    // A drive that is not mounted can still count as one: the store is asked for its device path,
    // not for its letter.
    if (m_DriverClient.IsDriveMounted(m_DriveRoot))
        ReadMountedProperties();
    else
        m_KiveledText.LoadString(m_VolumeStore.Contains(m_DriverClient.DriveRootToDevicePath(m_DriveRoot)) ? IDS_YES
                                                                                                           : IDS_NO);
    m_SizeText = FormatSizeText(m_DriverClient.GetDriveSize(m_DriveRoot));
}

BOOL CDlgDrvProperty::OnInitDialog()
{
    // The base call attaches the controls and copies the still empty strings to them. That is why
    // SetIcon comes later and UpdateData(FALSE) runs again at the end.
    CDialog::OnInitDialog();
    ReadProperties();
    SHFILEINFOA info = {};
    if (SHGetFileInfoA(m_DriveRoot, 0, &info, sizeof info, SHGFI_ICON | SHGFI_LARGEICON) && info.hIcon != NULL) {
        m_LargeIcon = info.hIcon;
        m_DriveIcon.SetIcon(m_LargeIcon);
    }
    UpdateData(FALSE);
    return TRUE;
}

void ShowDriveProperty(LPCSTR driveRoot, CDriverClient &driverClient, CVolumeStore &volumeStore)
{
    CDlgDrvProperty dialog(driverClient, volumeStore);
    dialog.SetDrive(driveRoot);
    dialog.DoModal();
}
