#include "app/DlgPasswd.h"

#include "app/resource.h"
#include "engine/WipeText.h"

#include <shlwapi.h>

BEGIN_MESSAGE_MAP(CDlgPasswd, CDialog)
ON_BN_CLICKED(IDOK, OnClickedOk)
ON_BN_CLICKED(IDCANCEL, OnClickedCancel)
ON_BN_CLICKED(IDC_SKIP, OnClickedSkip)
END_MESSAGE_MAP()

CDlgPasswd::CDlgPasswd(CWnd *pParent)
    : CDialog(IDD_VOLUME_PASSWORD, pParent), m_SkipDisabled(FALSE), m_Result(VOLUME_PROMPT_CANCEL)
{
}

CDlgPasswd::~CDlgPasswd()
{
    WipeText(m_Password);
}

void CDlgPasswd::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TYPED_PASSWORD, m_Password);
    DDX_Text(pDX, IDC_VOLUME_PROMPT, m_Prompt);
    DDX_Control(pDX, IDOK, m_OkButton);
    DDX_Control(pDX, IDCANCEL, m_CancelButton);
}

BOOL CDlgPasswd::OnInitDialog()
{
    CDialog::OnInitDialog();
    GotoDlgCtrl(GetDlgItem(IDC_TYPED_PASSWORD));
    if (m_SkipDisabled)
        GetDlgItem(IDC_SKIP)->EnableWindow(FALSE);
    return FALSE;
}

// A longer password would not reach the driver whole; refusing it here keeps the user from a
// mount that fails for a reason the mount cannot tell.
void CDlgPasswd::OnClickedOk()
{
    if (!UpdateData(TRUE))
        return;
    if (m_Password.GetLength() > VOLUME_PASSWORD_MAX_BYTES) {
        AfxMessageBox(IDS_VOLUME_PASSWORD_TOO_LONG, MB_OK);
        GotoDlgCtrl(GetDlgItem(IDC_TYPED_PASSWORD));
        return;
    }
    m_Result = VOLUME_PROMPT_OK;
    EndDialog(IDOK);
}

void CDlgPasswd::OnClickedSkip()
{
    m_Result = VOLUME_PROMPT_SKIP;
    CDialog::OnOK();
}

void CDlgPasswd::OnClickedCancel()
{
    m_Result = VOLUME_PROMPT_CANCEL;
    CDialog::OnCancel();
}

static const char DevicePrefix[] = "\\Device\\";
// Longer paths are shortened to fit the prompt's line: to a buffer of this many characters,
// its terminator included.
static const int ShownPathChars = 35;

static BOOL IsDevicePath(const CString &path)
{
    return path.Left(static_cast<int>(sizeof DevicePrefix - 1)) == DevicePrefix;
}

static CString CompactedPath(const CString &path)
{
    if (path.GetLength() <= ShownPathChars)
        return path;
    char shortened[ShownPathChars] = {};
    PathCompactPathExA(shortened, path, ShownPathChars, 0);
    return CString(shortened);
}

// A device is named by its drive root; one that no drive letter reaches is named by its path,
// so that the user still knows which volume is asked for.
static CString ShownVolumeName(const CString &path, CDriverClient &driverClient)
{
    if (!IsDevicePath(path))
        return CompactedPath(path);
    int drive = driverClient.DeviceToDrive(path);
    if (drive < 0)
        return CompactedPath(path);
    CString root;
    root.Format("%c:\\", 'A' + drive);
    return root;
}

static CString VolumePrompt(const CString &path, BOOL plainPrompt, CDriverClient &driverClient)
{
    CString prompt;
    if (plainPrompt) {
        prompt.LoadString(IDS_ENTER_VOLUME_PASSWORD);
        return prompt;
    }
    prompt.LoadString(IDS_ENTER_PASSWORD_FOR);
    return prompt + " " + ShownVolumeName(path, driverClient);
}

int PromptVolumePassword(CString &path, BOOL skipDisabled, BOOL plainPrompt, CDriverClient &driverClient)
{
    CDlgPasswd dialog;
    dialog.m_SkipDisabled = skipDisabled;
    dialog.m_Prompt = VolumePrompt(path, plainPrompt, driverClient);
    path.Empty();
    dialog.DoModal();
    if (dialog.m_Result != VOLUME_PROMPT_CANCEL)
        path = dialog.m_Password;
    return dialog.m_Result;
}
