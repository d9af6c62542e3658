// The end of every run, and the start-up steps between the registry test and the main window.
#include "app/Velmorer.h"

#include "app/AppPsw.h"
#include "app/Options.h"
#include "app/SplashDlg.h"
#include "app/resource.h"
#include "engine/UserInterfaceCalls.h"
#include "engine/RegistryAccess.h"
#include "engine/WipeText.h"

#define SPLASH_TIME 2000
#define LANGUAGE_LIBRARY "Nihres.dll"

int CVelmorerApp::ExitInstance()
{
    PendingDrives.RemoveAll();
    UnregisterMediaNotify();
    if (m_LanguageLibrary != NULL) {
        AfxFreeLibrary(m_LanguageLibrary);
        m_LanguageLibrary = NULL;
    }
    // After "/vdbm829" removed the key nothing may be written back: neither the running state
    // nor the activity log, whose file is gone too.
    if (CRegistryAccess::KeyExists(HKEY_CURRENT_USER, KORVANA_KEY)) {
        WriteProgramFlag("KVRuning", 0);
        CRegistryAccess::WriteString(HKEY_CURRENT_USER, KORVANA_KEY, "RuningPath", REG_SZ, "");
        m_ActivityLog.Save(TRUE);
    }
    return CWinApp::ExitInstance();
}

void CVelmorerApp::ShowSplash()
{
    CSplashDlg splash;
    if (!splash.Create(IDD_SPLASH, NULL))
        return;
    splash.CenterWindow();
    splash.UpdateWindow();
    ::Sleep(SPLASH_TIME);
    splash.DestroyWindow();
}

// The menus, dialogs and strings come from the language library from here on.
BOOL CVelmorerApp::EnterJapaneseMode()
{
    m_FontFaceName = "MS UI Gothic";
    m_LanguageLibrary = AfxLoadLibrary(GetProgramFolder() + LANGUAGE_LIBRARY);
    if (m_LanguageLibrary == NULL)
        m_LanguageLibrary = AfxLoadLibrary(LANGUAGE_LIBRARY);
    if (m_LanguageLibrary == NULL) {
        AfxMessageBox("Failed to load Language specific resources");
        return FALSE;
    }
    AfxSetResourceHandle(m_LanguageLibrary);
    return TRUE;
}

BOOL CVelmorerApp::PassPasswordGate()
{
    CString password = m_Passwords.GetApplPassword();
    if (!password.IsEmpty()) {
        WipeText(password);
        return m_Passwords.CheckApplPassword();
    }
    CAppPsw setup(m_Passwords);
    setup.m_Mode = PASSWORD_MODE_APPLICATION;
    setup.DoModal();
    password = m_Passwords.GetApplPassword();
    if (password.IsEmpty())
        return FALSE;
    m_Passwords.WritePasswordCreatedLine(password);
    WipeText(password);
    return TRUE;
}
