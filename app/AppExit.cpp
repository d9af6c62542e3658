// The end of every run, and the start-up steps between the registry test and the main window.
#include "app/Velmorer.h"

#include "app/AppPsw.h"
#include "app/Options.h"
#include "app/SplashDlg.h"
#include "app/resource.h"
#include "engine/UserInterfaceCalls.h"
#include "engine/RegistryAccess.h"
#include "engine/WipeText.h"

#include <cstring>

#define SPLASH_TIME 2000
#define LANGUAGE_LIBRARY "Nihres.dll"
#define JAPANESE_FONT_FACE "MS UI Gothic"

int CVelmorerApp::ExitInstance()
{
    PendingDrives.RemoveAll();
    UnregisterMediaNotify();
    RestoreSystemFonts();
    if (m_LanguageLibrary != NULL) {
        // Nothing may be looked up in the freed library: the program's own resources serve again.
        AfxSetResourceHandle(AfxGetInstanceHandle());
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
    UseJapaneseFonts();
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

// Captions, menus and message boxes in the Japanese face until exit puts the saved metrics back.
// The user profile keeps its own: the change lasts only while the program runs.
void CVelmorerApp::UseJapaneseFonts()
{
    m_SavedMetrics.cbSize = sizeof m_SavedMetrics;
    if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m_SavedMetrics, &m_SavedMetrics, 0)) {
        m_SavedMetrics.cbSize = 0;
        return;
    }
    m_FontFaceName = JAPANESE_FONT_FACE;
    NONCLIENTMETRICSA japanese = m_SavedMetrics;
    for (LOGFONTA *font : {&japanese.lfCaptionFont, &japanese.lfMenuFont, &japanese.lfMessageFont})
        std::strncpy(font->lfFaceName, JAPANESE_FONT_FACE, LF_FACESIZE - 1);
    ::SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof japanese, &japanese, 0);
}

void CVelmorerApp::RestoreSystemFonts()
{
    if (m_SavedMetrics.cbSize == 0)
        return;
    ::SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof m_SavedMetrics, &m_SavedMetrics, 0);
    m_SavedMetrics.cbSize = 0;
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
