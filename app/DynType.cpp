#include "app/DynType.h"

#include "app/DlgCryptVolWizard.h"
#include "app/resource.h"
#include "engine/DriverClient.h"
#include "engine/SystemFormat.h"

IMPLEMENT_DYNAMIC(CDynType, CPropertyPage)

#define BYTES_PER_MB 1048576ull
// Drives above this many GiB take long enough to format that the page plays its animation.
#define ANIMATED_FORMAT_ABOVE_GB 10
// Beside the program and its driver, the drive keeps the libraries, shortcuts and autorun.inf.
#define PROGRAM_FILES_EXTRA_MB 3
#define ANIMATION_LAST_FRAME 0xFFFF
#define ANIMATION_FOREVER static_cast<UINT>(-1)

static const char ContainerName[] = "dyndtc.qvd";

CDynType::CDynType() : CPropertyPage(IDD_DYN_TYPE, 0, IDS_WIZ_DEVICE_TYPE_TITLE, IDS_WIZ_DEVICE_TYPE_SUBTITLE) {}

void CDynType::DoDataExchange(CDataExchange *pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FORMATTING_ANIMATION, m_Animation);
}

BOOL CDynType::OnSetActive()
{
    ::CheckRadioButton(m_hWnd, IDC_AVAILABLE_SIZE, IDC_FULL_DRIVE_SIZE, IDC_AVAILABLE_SIZE);
    GetDlgItem(IDC_FULL_DRIVE_SIZE)->EnableWindow(FALSE);
    CDlgCryptVolWizard::Of(this)->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

LRESULT CDynType::OnWizardBack()
{
    m_Animation.ShowWindow(SW_HIDE);
    return CPropertyPage::OnWizardBack();
}

static BOOL FreeBytes(const CString &root, ULONGLONG *free)
{
    ULARGE_INTEGER toCaller, total, all;
    if (!GetDiskFreeSpaceExA(root, &toCaller, &total, &all))
        return FALSE;
    *free = toCaller.QuadPart;
    return TRUE;
}

// Set before the format and kept whatever its outcome: the drive is no longer what the first
// page chose, so the cipher page offers no way back to it.
BOOL CDynType::FormatUnreadableDrive(const CString &root)
{
    if (AfxMessageBox(IDS_CONFIRM_FORMAT_DRIVE, MB_OKCANCEL) != IDOK)
        return FALSE;
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    CWnd *note = GetDlgItem(IDC_FORMATTING_NOTE);
    note->ShowWindow(SW_SHOW);
    note->UpdateWindow();
    sheet->m_bMediumFormatted = TRUE;
    CDriverClient &client = *sheet->m_Services.DriverClient;
    if ((client.GetDriveSize(root) / BYTES_PER_MB >> 10) > ANIMATED_FORMAT_ABOVE_GB) {
        m_Animation.Open(IDR_FORMATTING_ANIMATION);
        m_Animation.ShowWindow(SW_SHOW);
        m_Animation.Play(0, ANIMATION_LAST_FRAME, ANIMATION_FOREVER);
    }
    BeginWaitCursor();
    BOOL formatted = FormatDriveFmifs(&client, root[0] - 'A');
    m_Animation.Stop();
    m_Animation.ShowWindow(SW_HIDE);
    if (!formatted)
        AfxMessageBox("Fail Format", MB_OK);
    EndWaitCursor();
    return formatted;
}

BOOL CDynType::EmptyDriveForFullSize(const CString &root)
{
    if (AfxMessageBox(IDS_CONFIRM_FULL_SIZE, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return FALSE;
    CDlgCryptVolWizard::Of(this)->m_Services.DriverClient->SetDeviceFilesAttributes(root, 0, FALSE);
    // What could not be deleted only leaves less room, which the free-space check judges.
    DeleteFolderContents(root);
    return TRUE;
}

static ULONGLONG FileBytes(const CString &path)
{
    WIN32_FIND_DATAA data;
    HANDLE found = FindFirstFileA(path, &data);
    if (found == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(found);
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The program and its driver, as this installation holds them, and a little for the rest.
static UINT ProgramFilesMB()
{
    char module[MAX_PATH] = {};
    GetModuleFileNameA(NULL, module, sizeof module);
    CString programName, driverName;
    programName.LoadString(IDS_PROGRAM_FILE);
    driverName.LoadString(IDS_DRIVER_FILE);
    CString driverPath(module);
    driverPath.Replace(programName, driverName);
    return static_cast<UINT>((FileBytes(module) + FileBytes(driverPath)) / BYTES_PER_MB) + PROGRAM_FILES_EXTRA_MB;
}

LRESULT CDynType::OnWizardNext()
{
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    CString root = sheet->m_strTarget;
    m_strContainerPath = root;
    ULONGLONG free = 0;
    if (!FreeBytes(root, &free) && !FormatUnreadableDrive(root))
        return -1;
    if (::IsDlgButtonChecked(m_hWnd, IDC_AVAILABLE_SIZE) != BST_CHECKED &&
        !EmptyDriveForFullSize(root))
        return -1;
    FreeBytes(root, &free);
    UINT freeMB = static_cast<UINT>(free / BYTES_PER_MB);
    m_strContainerPath = root;
    if (m_strContainerPath.Right(1) != "\\")
        m_strContainerPath += "\\";
    m_strContainerPath += ContainerName;
    UINT requiredMB = ProgramFilesMB();
    if (freeMB < requiredMB) {
        AfxMessageBox(IDS_NO_ROOM_FOR_DEVICE, MB_OK);
        return -1;
    }
    sheet->m_nSizeMB = ContainerSizeLimitMB(root, freeMB - requiredMB);
    sheet->m_bIsFile = TRUE;
    return CPropertyPage::OnWizardNext();
}
