/*
 * Shows the program's options and stores them when OK is pressed. Check boxes and the minutes text
 * travel through members and UpdateData, while the radio pairs have no members and are set by
 * Select and read by IsChecked straight from the controls. OnInitDialog loads the stored values;
 * OnOK validates first, then WriteChoices and ApplyIdleUnmount store the values and pass the
 * effects to the main frame. The activity log box also acts while the dialog is open, since
 * ticking it may set up a password and unticking it asks for one.
 */
#include "app/Dlgoption.h"

#include "app/AppPsw.h"
#include "app/BrowserLauncher.h"
#include "app/MainFrm.h"
#include "app/Velmorer.h"
#include "app/resource.h"
#include "engine/RegisteredDrives.h"
#include "engine/RegistryAccess.h"
#include "engine/UserInterfaceCalls.h"

#include <cstdlib>

static const char OptionKey[] = "Software\\Korvana\\Option";
static const char DefaultIdleMinutes[] = "5";
static const char HelpPage[] = "Help\\English\\usersguide.htm";
static const char HelpSection[] = "#9.Otheroptions";

BEGIN_MESSAGE_MAP(CDlgoption, CDialog)
ON_BN_CLICKED(IDC_OPT_KORVANA_ICON, OnClickedKorvanaIcon)
ON_BN_CLICKED(IDC_OPT_SYSTEM_ICON, OnClickedSystemIcon)
ON_BN_CLICKED(IDC_OPT_ACTIVITY_LOG, OnClickedActivityLog)
ON_BN_CLICKED(IDC_OPT_PERMIT_REGISTERED, OnClickedPermitRegistered)
ON_BN_CLICKED(IDC_OPT_HELP, OnClickedHelp)
END_MESSAGE_MAP()

static BYTE ReadOptionFlag(LPCSTR name)
{
    return CRegistryAccess::ReadByte(HKEY_CURRENT_USER, OptionKey, name, REG_DWORD);
}

static void WriteOptionFlag(LPCSTR name, BOOL on)
{
    BYTE flag = on ? 1 : 0;
    CRegistryAccess::WriteValue(HKEY_CURRENT_USER, OptionKey, name, REG_DWORD, &flag);
}

// Works on a trimmed copy, so " 7 " gives 7. The limit of two characters, all of them digits,
// keeps atoi within range: "007" is refused for its length, while "0" and "50" get as far as the
// range check and fail there. *minutes is written only on success, so a caller's value survives a
// refusal.
BOOL ParseIdleMinutes(const CString &text, int *minutes)
{
    CString digits = text;
    digits.Trim();
    if (digits.IsEmpty() || digits.GetLength() > 2)
        return FALSE;
    for (int i = 0; i < digits.GetLength(); ++i)
        if (digits[i] < '0' || digits[i] > '9')
            return FALSE;
    int value = std::atoi(digits);
    if (value < IDLE_MINUTES_LOWEST || value > IDLE_MINUTES_HIGHEST)
        return FALSE;
    *minutes = value;
    return TRUE;
}

CDlgoption::CDlgoption(CActivityLog &log, CPasswordStore &passwords, CMainFrame *frame, CWnd *pParent)
    : CDialog(IDD_OPTIONS, pParent), m_UnmountAtLogoff(FALSE), m_UnmountAtClose(FALSE),
      m_PermitOnlyRegistered(FALSE), m_UnmountWhenIdle(FALSE), m_ActivityLog(FALSE), m_LogPasswordSetUp(FALSE),
      m_Log(log), m_Passwords(passwords), m_Frame(frame)
{
}

void CDlgoption::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_OPT_UNMOUNT_AT_LOGOFF, m_UnmountAtLogoff);
    DDX_Check(pDX, IDC_OPT_UNMOUNT_AT_CLOSE, m_UnmountAtClose);
    DDX_Control(pDX, IDOK, m_OkButton);
    DDX_Control(pDX, IDCANCEL, m_CancelButton);
    DDX_Control(pDX, IDC_OPT_AUTOSAVE_DISABLE, m_AutoSaveDisable);
    DDX_Control(pDX, IDC_OPT_AUTOSAVE_ENABLE, m_AutoSaveEnable);
    DDX_Check(pDX, IDC_OPT_PERMIT_REGISTERED, m_PermitOnlyRegistered);
    DDX_Check(pDX, IDC_OPT_UNMOUNT_WHEN_IDLE, m_UnmountWhenIdle);
    DDX_Text(pDX, IDC_OPT_IDLE_MINUTES, m_IdleMinutes);
    DDX_Control(pDX, IDC_OPT_IDLE_SPIN, m_IdleSpin);
    DDX_Check(pDX, IDC_OPT_ACTIVITY_LOG, m_ActivityLog);
}

BOOL CDlgoption::IsChecked(int id) const
{
    return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
}

// Sets both buttons explicitly, so one is checked and the other cleared whatever their state was
// before.
void CDlgoption::Select(int chosen, int other, BOOL chooseFirst)
{
    ::CheckDlgButton(m_hWnd, chosen, chooseFirst ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(m_hWnd, other, chooseFirst ? BST_UNCHECKED : BST_CHECKED);
}

void CDlgoption::ShowStoredChoices()
{
    // AutoMount is stored the other way round from the other flags: 0 selects the enable button
    // and any other value the disable button. WriteChoices matches this by writing 1 when the
    // disable button is checked, so the two lines must change together.
    Select(IDC_OPT_AUTOMOUNT_ENABLE, IDC_OPT_AUTOMOUNT_DISABLE, ReadOptionFlag("AutoMount") == 0);
    Select(IDC_OPT_KORVANA_LABEL, IDC_OPT_SYSTEM_LABEL, ReadOptionFlag("CustomDriveLabel") == 1);
    m_UnmountAtLogoff = ReadOptionFlag("AutoUnount1") == 1;
    m_UnmountAtClose = ReadOptionFlag("AutoUnount2") == 1;
    Select(IDC_OPT_AUTOSAVE_ENABLE, IDC_OPT_AUTOSAVE_DISABLE, ReadOptionFlag("AutoSave") == 1);
    m_ActivityLog = m_Log.GetMode() != 0;
    Select(IDC_OPT_TRAY_ENABLE, IDC_OPT_TRAY_DISABLE, ReadOptionFlag("ShowTrayIcon") == 1);
    m_PermitOnlyRegistered = RegisteredDriveList::IsPermitOnlyRegistered() != 0;
    m_UnmountWhenIdle = ReadOptionFlag("AutoTimer") != 0;
    Select(IDC_OPT_KORVANA_ICON, IDC_OPT_SYSTEM_ICON, ReadOptionFlag("KVFileIcon") == 1);
}

// The spin offers exactly the minutes that OK accepts.
void CDlgoption::ShowStoredMinutes()
{
    m_IdleSpin.SetRange(IDLE_MINUTES_LOWEST, IDLE_MINUTES_HIGHEST);
    // The default stays when the value cannot be read or ParseIdleMinutes refuses it. That
    // includes the empty text ApplyIdleUnmount stores while the idle unmount is off, so the next
    // opening then shows 5.
    m_IdleMinutes = DefaultIdleMinutes;
    CString stored;
    int minutes = 0;
    if (CRegistryAccess::ReadString(HKEY_CURRENT_USER, OptionKey, "UnmountTime", stored) &&
        ParseIdleMinutes(stored, &minutes))
        m_IdleMinutes = stored;
}

BOOL CDlgoption::OnInitDialog()
{
    // The base call runs the first data exchange, which attaches m_IdleSpin to its control.
    // ShowStoredMinutes needs that before it can set the range, and the UpdateData(FALSE) further
    // down then puts the loaded members on screen.
    CDialog::OnInitDialog();
    ShowStoredChoices();
    ShowStoredMinutes();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgoption::WriteChoices()
{
    WriteOptionFlag("AutoMount", IsChecked(IDC_OPT_AUTOMOUNT_DISABLE));
    WriteOptionFlag("CustomDriveLabel", !IsChecked(IDC_OPT_SYSTEM_LABEL));
    WriteOptionFlag("AutoUnount1", m_UnmountAtLogoff);
    WriteOptionFlag("AutoUnount2", m_UnmountAtClose);
    WriteOptionFlag("AutoSave", IsChecked(IDC_OPT_AUTOSAVE_ENABLE));
    m_Log.SetMode(m_ActivityLog ? 1 : 0);
    BOOL korvanaIcon = IsChecked(IDC_OPT_KORVANA_ICON);
    WriteOptionFlag("KVFileIcon", korvanaIcon);
    SetContainerFileIcon(korvanaIcon);
    WriteOptionFlag("ShowTrayIcon", IsChecked(IDC_OPT_TRAY_ENABLE));
    if (m_Frame != NULL)
        m_Frame->UpdateTrayIcon();
    RegisteredDriveList::SetPermitOnlyRegistered(m_PermitOnlyRegistered ? 1 : 0);
}

// A running timer keeps its period; the minutes it waits are read again at each of its ticks.
void CDlgoption::ApplyIdleUnmount()
{
    // Both values are stored before the timer is started, so its ticks find the new minutes.
    WriteOptionFlag("AutoTimer", m_UnmountWhenIdle);
    CRegistryAccess::WriteString(HKEY_CURRENT_USER, OptionKey, "UnmountTime", REG_SZ,
                                 m_UnmountWhenIdle ? m_IdleMinutes : CString());
    if (m_Frame == NULL)
        return;
    if (m_UnmountWhenIdle)
        m_Frame->StartIdleTimer();
    else
        m_Frame->StopIdleTimer();
}

void CDlgoption::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    int minutes = 0;
    // Checked before anything is written, so a refusal leaves the stored options as they were and
    // the dialog open. With the idle unmount unticked the text is not checked, and a bad entry
    // left in the field does not block OK.
    if (m_UnmountWhenIdle && !ParseIdleMinutes(m_IdleMinutes, &minutes)) {
        AfxMessageBox(IDS_IDLE_MINUTES_RANGE, MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(GetDlgItem(IDC_OPT_IDLE_MINUTES));
        return;
    }
    WriteChoices();
    ApplyIdleUnmount();
    EndDialog(IDOK);
}

void CDlgoption::OnClickedKorvanaIcon()
{
    // This click shows a message and stores nothing; the choice takes effect in WriteChoices.
    if (IsChecked(IDC_OPT_KORVANA_ICON))
        AfxMessageBox(IDS_KORVANA_ICON_LATER, MB_OK);
}

void CDlgoption::OnClickedSystemIcon()
{
    if (IsChecked(IDC_OPT_SYSTEM_ICON))
        AfxMessageBox(IDS_SYSTEM_ICON_LATER, MB_OK);
}

// The password set up here and a clearing of the log stay even when the dialog is cancelled;
// the protection mode itself changes only with OK.
void CDlgoption::TurnActivityLogOn()
{
    // A password set up earlier in this same dialog still counts, so unticking the box and ticking
    // it again does not ask for another set-up.
    if (m_LogPasswordSetUp)
        return;
    CAppPsw setup(m_Passwords, this);
    setup.m_Mode = PASSWORD_MODE_ACTIVITY_LOG;
    setup.DoModal();
    if (setup.m_PasswordSet) {
        m_LogPasswordSetUp = TRUE;
        return;
    }
    // The set-up ended without a password, so the tick is taken back and OK will store the log as
    // off.
    m_ActivityLog = FALSE;
    UpdateData(FALSE);
}

// The password prompt has no owner, so nothing hands the keyboard back when it closes: the
// dialog takes it back itself.
void CDlgoption::TurnActivityLogOff()
{
    BOOL passed = m_Passwords.CheckLogPassword();
    ::SetActiveWindow(m_hWnd);
    // Without the password the log may not be turned off, so the box is ticked again and the
    // entries stay.
    if (!passed) {
        m_ActivityLog = TRUE;
        UpdateData(FALSE);
        return;
    }
    // An empty log raises no question. Answering No keeps the entries but leaves the box unticked.
    if (!m_Log.IsEmpty() && AfxMessageBox(IDS_CONFIRM_CLEAR_LOG, MB_YESNO) == IDYES)
        m_Log.Clear();
}

void CDlgoption::OnClickedActivityLog()
{
    // Both branches may call UpdateData(FALSE) to reverse the tick, and that rewrites every
    // exchanged field from its member. Without this pull, other edits not yet stored, such as
    // newly typed minutes, would be overwritten by the old values.
    UpdateData(TRUE);
    if (m_ActivityLog)
        TurnActivityLogOn();
    else
        TurnActivityLogOff();
}

void CDlgoption::OnClickedPermitRegistered()
{
    UpdateData(TRUE);
    UpdateData(FALSE);
}

// The page lies in the program's folder. A registered browser opens it at the options' section;
// without one the page goes to the system's opener, which takes a plain path.
void CDlgoption::OnClickedHelp()
{
    // The buffer is zero-filled and one longer than the size passed below, so even a path cut
    // short stays terminated.
    char module[MAX_PATH + 1] = {};
    GetModuleFileNameA(NULL, module, MAX_PATH);
    CString folder = module;
    // The +1 keeps the backslash, so HelpPage can be appended directly: "C:\App\x.exe" gives
    // "C:\App\".
    folder = folder.Left(folder.ReverseFind('\\') + 1);
    BrowserLauncher launcher;
    if (!launcher.GetBrowserPath().IsEmpty())
        launcher.Open("file:///" + folder + HelpPage + HelpSection, TRUE);
    else
        launcher.Open(folder + HelpPage, FALSE);
}
