/*
 * Reads a pass phrase from the registry on each call, without a cache, so a changed value reaches
 * the next caller; a failed read yields the built-in default.
 */
#include "engine/DeploymentSettings.h"

#include "engine/RegistryAccess.h"

#include <windows.h>

static const char DeploymentKey[] = "SOFTWARE\\Korvana";

static CString ReadDeploymentSetting(LPCSTR valueName, LPCSTR shippedDefault)
{
    CString setting;
    if (!CRegistryAccess::ReadString(HKEY_LOCAL_MACHINE, DeploymentKey, valueName, setting))
        setting = shippedDefault;
    return setting;
}

CString GetDataFilePassPhrase()
{
    return ReadDeploymentSetting("DataFilePassPhrase", "TRpok358");
}

CString GetLogDefaultPassPhrase()
{
    return ReadDeploymentSetting("LogDefaultPassPhrase", "BrimTaskOwen");
}
