// The commands of the main window's menu, toolbar and tray menu that the frame handles itself.
#include "app/MainFrm.h"

#include "app/AppPsw.h"
#include "app/AutomaticOperation.h"
#include "app/ChPsw.h"
#include "app/Options.h"
#include "app/PaneCalls.h"
#include "app/RequireAppPassword.h"
#include "app/Velmorer.h"
#include "app/resource.h"
#include "engine/UserInterfaceCalls.h"
#include "engine/WipeText.h"

#include <shellapi.h>

#define HELP_PAGE "Help\\English\\index.html"

// A visible window is simply shown again without a password. A hidden one needs the application
// password first, and the stored PasswdCheck flag keeps a second click from opening another prompt
// meanwhile.
void CMainFrame::OnTrayOpen()
{
    if (m_Shown) {
        ShowWindow(SW_SHOW);
        return;
    }
    if (ReadProgramFlag("PasswdCheck") == 1)
        return;
    CAutomaticOperation operation;
    if (!operation.Entered())
        return;
    // Each way out below must put the flag back to 0; left at 1, it would make later opens return
    // at the check above.
    WriteProgramFlag("PasswdCheck", 1);
    if (!GetVelmorerApp()->GetPasswordStore().CheckApplPassword()) {
        WriteProgramFlag("PasswdCheck", 0);
        return;
    }
    ShowWindow(SW_RESTORE);
    // Posted, not called: the start-up actions enter an operation of their own, so they run after
    // this handler's has ended.
    PostMessage(WM_APP_POSTSTART, 0, 0);
    WriteProgramFlag("PasswdCheck", 0);
}

void CMainFrame::OnTrayExit()
{
    CAutomaticOperation operation;
    if (!operation.Entered())
        return;
    // Posting lets this handler and its operation finish before the frame is destroyed.
    if (RequireAppPassword(GetVelmorerApp()->GetPasswordStore()))
        PostMessage(WM_APP_QUIT, 0, 0);
}

void CMainFrame::OnTrayMountAll()
{
    CAutomaticOperation operation;
    // The password prompts of a running pass still let tray commands through; the flag stops a
    // second pass from starting inside the first.
    if (operation.Entered() && !m_MountAllRunning)
        MountAll();
}

void CMainFrame::OnTrayUnmountAll()
{
    CAutomaticOperation operation;
    if (operation.Entered())
        UnmountAll();
}

void CMainFrame::OnMountAll() { MountAll(); }

void CMainFrame::OnUnmountAll() { UnmountAll(); }

void CMainFrame::OnViewRefresh()
{
    GetVelmorerApp()->GetVolumeStore().Refresh(FALSE, NULL);
    RefreshPanes();
}

void CMainFrame::OnChangePassword()
{
    CPasswordStore &passwords = GetVelmorerApp()->GetPasswordStore();
    CString current = passwords.GetApplPassword();
    BOOL empty = current.IsEmpty();
    // Only whether a password exists matters here, so the copy is wiped before either dialog
    // opens.
    WipeText(current);
    if (empty) {
        CAppPsw setup(passwords);
        setup.m_Mode = PASSWORD_MODE_APPLICATION;
        setup.DoModal();
        return;
    }
    CChPsw change(passwords, GetVelmorerApp()->GetActivityLog());
    change.DoModal();
}

void CMainFrame::OnOpenHelp()
{
    CString page = GetProgramFolder() + HELP_PAGE;
    ::ShellExecuteA(m_hWnd, "open", page, NULL, NULL, SW_SHOW);
}

void CMainFrame::OnViewActivityLog()
{
    CVelmorerApp *app = GetVelmorerApp();
    if (app->GetPasswordStore().CheckLogPassword())
        app->GetActivityLog().View();
}

void CMainFrame::OnUpdateViewActivityLog(CCmdUI *pCmdUI) { pCmdUI->Enable(GetVelmorerApp()->GetActivityLog().GetMode() != 0); }
