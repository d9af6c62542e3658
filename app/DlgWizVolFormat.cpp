#include "app/DlgWizVolFormat.h"

#include "app/DlgCryptVolWizard.h"
#include "app/DynDetect.h"
#include "app/Velmorer.h"
#include "app/WizardStaticColor.h"
#include "app/resource.h"
#include "engine/ActivityLog.h"
#include "engine/CreationMessages.h"
#include "engine/CreationPause.h"
#include "engine/DriverClient.h"
#include "engine/Globals.h"
#include "engine/VolumeCreation.h"
#include "engine/VolumeStore.h"
#include "engine/WipeText.h"

#include <shlwapi.h>

IMPLEMENT_DYNAMIC(CDlgWizVolFormat, CPropertyPage)

BEGIN_MESSAGE_MAP(CDlgWizVolFormat, CPropertyPage)
ON_WM_CTLCOLOR()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

#define BYTES_PER_MB 1048576ull
#define PROGRESS_LAST_POSITION 40
#define SHORT_VOLUME_CHARS 20
// A stopped worker ends at its next write; the cancel is raised again at this pace until it
// has, since a creation that was only starting clears the cancel of before.
#define STOP_WAIT_STEP_MS 50

static const char ContainerName[] = "dyndtc.qvd";

// The program's application object knows the page while it lives; the wizard also runs without
// one (in tests).
static void SetAppCreationPage(CWnd *page)
{
    auto *app = dynamic_cast<CVelmorerApp *>(AfxGetApp());
    if (app != NULL)
        app->CreationProgressPage = page;
}

CDlgWizVolFormat::CDlgWizVolFormat()
    : CPropertyPage(IDD_WIZ_CONFIRM, 0, IDS_WIZ_CONFIRM_TITLE, IDS_WIZ_CONFIRM_SUBTITLE), m_pWorker(NULL),
      m_bQuick(FALSE), m_bIsFile(TRUE), m_nSize(0), m_bCreated(FALSE), m_nFileSystem(WIZARD_FS_FAT), m_nSizeMB(0),
      m_bDynamicDetection(FALSE), m_bMounted(FALSE), m_bStopRequested(FALSE), m_bWorkerRunning(FALSE)
{
}

CDlgWizVolFormat::~CDlgWizVolFormat()
{
    EndWorker();
    WipeText(m_strPassword);
    if (CreationProgressWindow == m_hWnd)
        CreationProgressWindow = nullptr;
    SetAppCreationPage(NULL);
}

void CDlgWizVolFormat::DoDataExchange(CDataExchange *pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CREATION_PROGRESS, m_Progress);
    DDX_Text(pDX, IDC_CONFIRM_KIND, m_strKind);
    DDX_Text(pDX, IDC_CONFIRM_VOLUME, m_strVolume);
    DDX_Text(pDX, IDC_CONFIRM_SHORT_VOLUME, m_strShortVolume);
    DDX_Text(pDX, IDC_CONFIRM_SIZE, m_nSizeMB);
    DDX_Text(pDX, IDC_CONFIRM_CIPHER, m_strCipherText);
    DDX_Text(pDX, IDC_CONFIRM_FILE_SYSTEM, m_strFileSystemText);
}

BOOL CDlgWizVolFormat::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    m_nSizeMB = static_cast<int>(sheet->m_nSizeMB);
    m_strCipherText = sheet->m_strCipher;
    CreationProgressWindow = m_hWnd;
    SetAppCreationPage(this);
    m_pWorker = NULL;
    UpdateData(FALSE);
    return TRUE;
}

static CString ShortVolumeText(const CString &volume)
{
    if (volume.GetLength() <= SHORT_VOLUME_CHARS)
        return volume;
    char shortened[MAX_PATH] = {};
    PathCompactPathExA(shortened, volume, SHORT_VOLUME_CHARS, 0);
    return shortened;
}

BOOL CDlgWizVolFormat::OnSetActive()
{
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    sheet->SetWizardButtons(PSWIZB_FINISH);
    CString start;
    start.LoadString(IDS_WIZ_START);
    sheet->SetFinishText(start);
    m_strCipherText = sheet->m_strCipher;
    m_strVolume = sheet->m_strTarget;
    m_nSizeMB = static_cast<int>(sheet->m_nSizeMB);
    if (sheet->m_bIsFile) {
        m_strKind.LoadString(sheet->m_bDynamicDetection ? IDS_KIND_DEVICE : IDS_KIND_FILE);
        m_strShortVolume = ShortVolumeText(m_strVolume);
    } else {
        m_strVolume = m_strVolume.Right(5);
        m_strVolume.TrimLeft('(');
        m_strVolume.TrimRight(')');
        m_strKind.LoadString(IDS_KIND_DRIVE);
    }
    m_strFileSystemText = sheet->m_strFileSystem;
    UpdateData(FALSE);
    return CPropertyPage::OnSetActive();
}

BOOL CDlgWizVolFormat::OnWizardFinish()
{
    m_Progress.ShowWindow(SW_SHOW);
    m_Progress.SetRange(0, PROGRESS_LAST_POSITION);
    m_Progress.SetPos(1);
    StartCreation();
    return FALSE;
}

// The page takes its own copy of what the worker reads; the sheet's password is wiped then,
// as nothing reads it after Start.
void CDlgWizVolFormat::CopyCreationState()
{
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    WipeText(m_strPassword);
    m_strPassword = sheet->m_strPassword;
    WipeText(sheet->m_strPassword);
    WipeText(sheet->m_VolPassword.m_strPassword);
    WipeText(sheet->m_VolPassword.m_strConfirm);
    m_bIsFile = sheet->m_bIsFile;
    m_bQuick = sheet->m_bQuickFormat;
    m_nFileSystem = sheet->m_nFileSystem;
    m_strCipher = sheet->m_strCipher;
    m_bDynamicDetection = sheet->m_bDynamicDetection;
    m_Services = sheet->m_Services;
    if (m_bDynamicDetection)
        m_strCreationPath = sheet->m_strTarget + ContainerName;
    else
        m_strCreationPath = m_bIsFile ? m_strVolume : sheet->m_strDevicePath;
    m_nSize = static_cast<uint64_t>(sheet->m_nSizeMB) * BYTES_PER_MB;
}

BOOL CDlgWizVolFormat::StartCreation()
{
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    sheet->SetWizardButtons(PSWIZB_DISABLEDFINISH);
    if (sheet->m_bDynamicDetection)
        PrepareRemovableDrive(sheet->m_strTarget, *sheet->m_Services.DriverClient);
    CopyCreationState();
    m_Services.VolumeStore->Remove(m_strCreationPath, -1);
    m_bStopRequested = FALSE;
    m_bMounted = FALSE;
    m_bWorkerRunning = TRUE;
    // The page owns the thread object and joins it, so the worker never outlives the page.
    m_pWorker = AfxBeginThread(&CDlgWizVolFormat::VolumeCreationThread, this, THREAD_PRIORITY_NORMAL, 0,
                               CREATE_SUSPENDED);
    m_pWorker->m_bAutoDelete = FALSE;
    m_pWorker->ResumeThread();
    return TRUE;
}

void CDlgWizVolFormat::EndWorker()
{
    delete m_pWorker;
    m_pWorker = NULL;
}

void CDlgWizVolFormat::StopCreationThread()
{
    if (m_pWorker == NULL)
        return;
    m_bStopRequested = TRUE;
    while (m_bWorkerRunning) {
        CloseCreationHandle();
        Sleep(STOP_WAIT_STEP_MS);
    }
    EndWorker();
}

void CDlgWizVolFormat::OnCreationDone()
{
    EndWorker();
    if (m_bStopRequested)
        return;
    m_Progress.SetPos(PROGRESS_LAST_POSITION);
    CDlgCryptVolWizard *sheet = CDlgCryptVolWizard::Of(this);
    if (m_bMounted) {
        sheet->m_Services.ActivityLog->AddRecord(m_strVolume);
        AfxMessageBox(m_strSummary, MB_OK);
    }
    // The sheet ends through its cancel, which every page hears; the button the creation
    // disabled takes the press again, now that nothing runs.
    sheet->GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
    sheet->PressButton(PSBTN_CANCEL);
}

void CDlgWizVolFormat::ShowSpeed(WPARAM kilobytesPerSecond)
{
    SetDlgItemText(IDC_SPEED, CreationSpeedText(kilobytesPerSecond));
    GetDlgItem(IDC_SPEED)->ShowWindow(SW_SHOW);
}

void CDlgWizVolFormat::ShowTimeLeft(WPARAM seconds)
{
    SetDlgItemText(IDC_TIME_LEFT, CreationTimeLeftText(seconds));
    GetDlgItem(IDC_TIME_LEFT)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_REMAINING_LABEL)->ShowWindow(SW_SHOW);
}

LRESULT CDlgWizVolFormat::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_VOLCREATE_DONE:
        OnCreationDone();
        return 0;
    case WM_VOLCREATE_NOCANCEL:
        CDlgCryptVolWizard::Of(this)->GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
        return 0;
    case WM_VOLCREATE_PROGRESS:
        // A repeated creation does not move the bar back.
        if (!CreateRetryPass && !CreationRetryPass)
            m_Progress.SetPos(static_cast<int>(wParam));
        return 0;
    case WM_VOLCREATE_SPEED:
        ShowSpeed(wParam);
        return 0;
    case WM_VOLCREATE_TIMELEFT:
        ShowTimeLeft(wParam);
        return 0;
    default:
        return CPropertyPage::WindowProc(message, wParam, lParam);
    }
}

// The worker waits at its next write while the user decides.
BOOL CDlgWizVolFormat::OnQueryCancel()
{
    if (m_pWorker == NULL)
        return CPropertyPage::OnQueryCancel();
    PauseCreation();
    if (AfxMessageBox(IDS_CONFIRM_CANCEL_CREATE, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        ResumeCreation();
        return FALSE;
    }
    return CPropertyPage::OnQueryCancel();
}

// The worker has closed its target and wiped its keys when it ends; what it wrote goes.
void CDlgWizVolFormat::OnCancel()
{
    if (m_pWorker != NULL) {
        StopCreationThread();
        DiscardCreatedVolume();
    }
    RefreshRightPane();
    CPropertyPage::OnCancel();
}

// A stop that met the end of the creation finds the volume saved or mounted already: it is
// taken down and forgotten before its container goes, so no drive stays on a deleted file.
void CDlgWizVolFormat::DiscardCreatedVolume()
{
    if (m_bMounted)
        m_Services.DriverClient->Unmount(m_strMountedRoot, 1);
    m_bMounted = FALSE;
    m_Services.VolumeStore->Remove(m_strCreationPath, -1);
    if (PathFileExistsA(m_strCreationPath))
        DeleteFileA(m_strCreationPath);
}

HBRUSH CDlgWizVolFormat::OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_STATIC && pWnd != NULL && pWnd->GetDlgCtrlID() == IDC_OVERWRITE_NOTE) {
        pDC->SetTextColor(RGB(255, 0, 0));
        pDC->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    }
    return WizardStaticColor(pDC, pWnd, nCtlColor, CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor));
}

// Closing the page would leave a creation without its page: the sheet keeps it active.
void CDlgWizVolFormat::OnClose()
{
    CDlgCryptVolWizard::Of(this)->SetActivePage(this);
}

void CDlgWizVolFormat::OnDestroy()
{
    if (CreationProgressWindow == m_hWnd)
        CreationProgressWindow = nullptr;
    CPropertyPage::OnDestroy();
}
