#include "engine/DeploymentSettings.h"

#include "engine/RegistryAccess.h"

#include <windows.h>

static const char DeploymentKey[] = "SOFTWARE\\Korvana";

static CString ReadDeploymentSetting(LPCSTR valueName, LPCSTR shippedDefault)
{
    char text[REGISTRY_STRING_BUFFER] = {};
    CString setting = CRegistryAccess::ReadString(HKEY_LOCAL_MACHINE, DeploymentKey, text, valueName)
                          ? CString(text)
                          : CString(shippedDefault);
    SecureZeroMemory(text, sizeof text);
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
