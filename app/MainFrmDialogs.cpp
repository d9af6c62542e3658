// The commands that open another part's dialog: each is built on the stack with no parent
// window and run modally; its result is not used.
#include "app/MainFrm.h"

#include "app/DlgCryptVolWizard.h"
#include "app/DlgDriveList.h"
#include "app/DlgVolumeUninstall.h"
#include "app/Dlgoption.h"
#include "app/PaneCalls.h"
#include "app/Regmedia.h"
#include "app/RenameDlg.h"
#include "app/Search.h"
#include "app/Velmorer.h"
#include "app/WizardServices.h"
#include "app/resource.h"

// The creation's first size before the drive pages have measured the drive, in MiB.
#define FIRST_VOLUME_SIZE_MB 2134

void CMainFrame::OnCreateVolume()
{
    CVelmorerApp *app = GetVelmorerApp();
    HBITMAP watermark = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_WIZ_WATERMARK));
    HBITMAP header = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_DIALOG_BACKGROUND));
    CWizardServices services;
    services.DriverClient = &app->GetDriverClient();
    services.VolumeStore = &app->GetVolumeStore();
    services.ActivityLog = &app->GetActivityLog();
    {
        CDlgCryptVolWizard wizard(NULL, 0, watermark, NULL, header, services);
        wizard.StartDynamicDetection("", FIRST_VOLUME_SIZE_MB);
        wizard.DoModal();
    }
    if (watermark != NULL)
        ::DeleteObject(watermark);
    if (header != NULL)
        ::DeleteObject(header);
}

// Opens the dialog whether or not a row is selected: with a row selected it used to do nothing.
void CMainFrame::OnUninstallVolume()
{
    CVelmorerApp *app = GetVelmorerApp();
    CDlgVolumeUninstall dialog(app->GetDriverClient(), app->GetVolumeStore());
    dialog.DoModal();
    RefreshPanes();
}

void CMainFrame::OnRenameLabel()
{
    CRenameDlg dialog(GetVelmorerApp()->GetDriverClient());
    dialog.SetViewCalls(&MainWindowViewCalls());
    dialog.DoModal();
}

void CMainFrame::OnSearchUnsaved()
{
    CSearch dialog(m_DlgRight, &m_DlgLeft);
    dialog.DoModal();
}

void CMainFrame::OnDriveProperty()
{
    CVelmorerApp *app = GetVelmorerApp();
    CDlgDriveList dialog(app->GetDriverClient(), app->GetVolumeStore());
    dialog.DoModal();
}

void CMainFrame::OnOptions()
{
    CVelmorerApp *app = GetVelmorerApp();
    CDlgoption dialog(app->GetActivityLog(), app->GetPasswordStore(), this);
    dialog.DoModal();
}

void CMainFrame::OnRegisterDrive()
{
    CVelmorerApp *app = GetVelmorerApp();
    CRegmedia dialog(app->GetDriverClient(), app->GetVolumeStore());
    dialog.SetPanes(&m_DlgLeft, &m_DlgRight);
    dialog.DoModal();
}
