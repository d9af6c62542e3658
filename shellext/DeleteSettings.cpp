/*
 * Keeps DWORD settings in the user's registry and owns the engines of the deletions. A read that
 * fails gives the caller's default, while a write first creates the keys it lacks. An engine
 * enters the list through CreateEngine, is marked by NoteEngineStarted, and is freed by a later
 * CreateEngine once its worker has been waited for.
 */
#include "DeleteSettings.h"

#include "resource.h"

#include <algorithm>

CDeleteSettings g_DeleteSettings;

namespace {

// Opens `name` under `parent`, creating it when missing.
BOOL OpenOrCreateChild(HKEY parent, LPCTSTR name, HKEY *child)
{
    if (RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, child) == ERROR_SUCCESS)
        return TRUE;
    return RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, child,
                           nullptr) == ERROR_SUCCESS;
}

} // namespace

const CString &CDeleteSettings::GetKeyPath()
{
    // Built on first use and kept. The closing backslash lets OpenKey append the subkey's name
    // directly.
    if (m_strKeyPath.IsEmpty()) {
        CString product;
        product.LoadString(IDS_SETTINGS_KEY);
        m_strKeyPath = "Software\\QORB\\" + product + "\\";
    }
    return m_strKeyPath;
}

BOOL CDeleteSettings::OpenKey(LPCTSTR lpszSubKey, HKEY *phKey)
{
    CString path = GetKeyPath() + lpszSubKey;
    return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, phKey) == ERROR_SUCCESS;
}

DWORD CDeleteSettings::GetDword(LPCTSTR lpszSubKey, LPCTSTR lpszValue, DWORD dwDefault)
{
    HKEY key = nullptr;
    if (!OpenKey(lpszSubKey, &key))
        return dwDefault;
    DWORD data = 0;
    DWORD type = 0;
    DWORD size = sizeof(data);
    LSTATUS status = RegQueryValueExA(key, lpszValue, nullptr, &type, reinterpret_cast<BYTE *>(&data), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? data : dwDefault;
}

BOOL CDeleteSettings::OpenOrCreateKey(LPCTSTR lpszSubKey, HKEY *phKey)
{
    if (OpenKey(lpszSubKey, phKey))
        return TRUE;
    CString product;
    product.LoadString(IDS_SETTINGS_KEY);
    const CString chain[] = {"Software", "QORB", product, lpszSubKey};
    HKEY parent = HKEY_CURRENT_USER;
    // Walks down one level at a time, closing each parent once its child has been tried.
    // HKEY_CURRENT_USER is predefined and is left open.
    for (const CString &name : chain) {
        HKEY child = nullptr;
        BOOL opened = OpenOrCreateChild(parent, name, &child);
        if (parent != HKEY_CURRENT_USER)
            RegCloseKey(parent);
        if (!opened)
            return FALSE;
        parent = child;
    }
    RegCloseKey(parent);
    return OpenKey(lpszSubKey, phKey);
}

BOOL CDeleteSettings::SetDword(LPCTSTR lpszSubKey, LPCTSTR lpszValue, DWORD dwData)
{
    HKEY key = nullptr;
    if (!OpenOrCreateKey(lpszSubKey, &key))
        return FALSE;
    LSTATUS status =
        RegSetValueExA(key, lpszValue, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&dwData), sizeof(dwData));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

CSecureDeleteEngine *CDeleteSettings::CreateEngine()
{
    // This comes before the new entry is added, because an engine not yet started counts as ended
    // and would be freed too.
    FreeEndedEngines();
    // The engine sits behind a unique_ptr, so the pointer handed out stays good when entries move
    // within the list.
    m_engines.push_back({std::make_unique<CSecureDeleteEngine>(), FALSE});
    GetKeyPath();
    return m_engines.back().engine.get();
}

void CDeleteSettings::NoteEngineStarted(CSecureDeleteEngine *pEngine)
{
    for (CEngineEntry &entry : m_engines) {
        if (entry.engine.get() == pEngine)
            entry.started = TRUE;
    }
}

// A worker counts as running until it has been waited for: it still runs the library's code
// between saying it is finished and ending.
BOOL CDeleteSettings::IsRunning(CEngineEntry &entry)
{
    if (!entry.started)
        return FALSE;
    if (!entry.engine->IsFinished())
        return TRUE;
    // Clearing the mark after the wait keeps a later check from waiting for the same worker again.
    entry.engine->WaitForWorker();
    entry.started = FALSE;
    return FALSE;
}

BOOL CDeleteSettings::HasRunningEngine()
{
    BOOL running = FALSE;
    // IsRunning stands first so that every entry is checked; the other way round, one running
    // engine would keep the later ones from being waited for.
    for (CEngineEntry &entry : m_engines)
        running = IsRunning(entry) || running;
    return running;
}

void CDeleteSettings::FreeEndedEngines()
{
    // Engines that were never started go as well, such as one whose delete the user declined.
    std::erase_if(m_engines, [this](CEngineEntry &entry) { return !IsRunning(entry); });
}
