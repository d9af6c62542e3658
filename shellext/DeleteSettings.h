// The library's settings holder: Lumivex's DWORD values under HKEY_CURRENT_USER, and the engines
// of the confirmed commands, each kept until its worker has ended.
#pragma once

#include "SecureDeleteEngine.h"

#include <afxwin.h>

#include <memory>
#include <vector>

class CDeleteSettings {
public:
    CDeleteSettings() = default;
    // Each engine's destructor stops and waits for its worker.
    ~CDeleteSettings() = default;
    CDeleteSettings(const CDeleteSettings &) = delete;
    CDeleteSettings &operator=(const CDeleteSettings &) = delete;

    DWORD GetDword(LPCTSTR lpszSubKey, LPCTSTR lpszValue, DWORD dwDefault);
    // Creates the key path and the subkey when they are missing.
    BOOL SetDword(LPCTSTR lpszSubKey, LPCTSTR lpszValue, DWORD dwData);
    BOOL OpenOrCreateKey(LPCTSTR lpszSubKey, HKEY *phKey);

    // A new engine, which becomes the current one. Engines of earlier commands whose workers
    // have ended, or never started, are freed here.
    CSecureDeleteEngine *CreateEngine();
    // The engine's worker runs from now on; the library must stay loaded until it ends.
    void NoteEngineStarted(CSecureDeleteEngine *pEngine);
    BOOL HasRunningEngine();

    // "Software\QORB\<product>\".
    const CString &GetKeyPath();

private:
    struct CEngineEntry {
        std::unique_ptr<CSecureDeleteEngine> engine;
        BOOL started = FALSE;
    };

    BOOL OpenKey(LPCTSTR lpszSubKey, HKEY *phKey);
    BOOL IsRunning(CEngineEntry &entry);
    void FreeEndedEngines();

    CString m_strKeyPath;
    std::vector<CEngineEntry> m_engines;
};

extern CDeleteSettings g_DeleteSettings;
