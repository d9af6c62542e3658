/*
 * Reads and writes the program's per-user registry flags and turns the stored idle time into
 * milliseconds for its callers.
 */
#include "app/Options.h"

#include "app/Velmorer.h"
#include "engine/RegistryAccess.h"

#include <cstdlib>

#define DEFAULT_UNMOUNT_MINUTES 5
#define MAX_UNMOUNT_MINUTES 49

BYTE ReadOption(LPCTSTR name)
{
    return CRegistryAccess::ReadByte(HKEY_CURRENT_USER, KORVANA_OPTION_KEY, name, REG_DWORD);
}

BYTE ReadProgramFlag(LPCTSTR name)
{
    return CRegistryAccess::ReadByte(HKEY_CURRENT_USER, KORVANA_KEY, name, REG_DWORD);
}

void WriteProgramFlag(LPCTSTR name, DWORD value)
{
    CRegistryAccess::WriteDword(HKEY_CURRENT_USER, KORVANA_KEY, name, REG_DWORD, reinterpret_cast<const BYTE *>(&value));
}

DWORD IdleUnmountLimit()
{
    // strtol stops at the first non-digit, so "7 min" gives 7 and 420000 ms, while "50" falls back
    // to 5 minutes, 300000 ms.
    CString text;
    long minutes = 0;
    if (CRegistryAccess::ReadString(HKEY_CURRENT_USER, KORVANA_OPTION_KEY, "UnmountTime", text))
        minutes = std::strtol(text, NULL, 10);
    if (minutes < 1 || minutes > MAX_UNMOUNT_MINUTES)
        minutes = DEFAULT_UNMOUNT_MINUTES;
    return static_cast<DWORD>(minutes) * 60 * 1000;
}
