/*
 * Stores and fetches password hints as registry strings, with the mode choosing the value.
 */
#include "app/PasswordHints.h"

#include "engine/RegistryAccess.h"
#include "engine/UserInterfaceCalls.h"

#include <windows.h>

static const char ProgramKey[] = "Software\\Korvana";

static LPCSTR HintValueName(int mode)
{
    // Reading and writing both take the name from here, so a hint is read back from where it was
    // written.
    return mode == PASSWORD_MODE_ACTIVITY_LOG ? "LogPassWordAns" : "PassWordAns";
}

// A missing hint reads as none: the reader delivers nothing then.
CString ReadPasswordHint(int mode)
{
    CString hint;
    CRegistryAccess::ReadString(HKEY_CURRENT_USER, ProgramKey, HintValueName(mode), hint);
    return hint;
}

BOOL WritePasswordHint(int mode, const CString &hint)
{
    return CRegistryAccess::WriteString(HKEY_CURRENT_USER, ProgramKey, HintValueName(mode), REG_SZ, hint);
}
