// What a first instance writes at every start: the log-on Run value, the running-state values,
// the first-run option defaults and the container file type.
#include "app/Velmorer.h"

#include "app/Options.h"
#include "app/resource.h"
#include "engine/RegistryAccess.h"

#define LAUNCHER_FILE_NAME "KorvanaStart.exe"
#define CONTAINER_ICON_PATH "Resource\\MountedKVFile.ico"

CString GetProgramPath()
{
    char path[MAX_PATH + 1] = {};
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    return path;
}

CString GetProgramFolder()
{
    CString path = GetProgramPath();
    return path.Left(path.ReverseFind('\\') + 1);
}

// On NT 6 the launcher starts the program at log-on; older NT systems start it themselves, with
// the path quoted so that a folder with blanks in its name still runs.
static CString RunValueText()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    ::GetVersionExA(&version);
    if (version.dwMajorVersion == 6)
        return GetProgramFolder() + LAUNCHER_FILE_NAME;
    return "\"" + GetProgramPath() + "\" /winstart";
}

static BOOL IsNtFamily()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    return ::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

static void WriteText(LPCTSTR keyPath, LPCTSTR name, const CString &text)
{
    CRegistryAccess::WriteString(HKEY_CURRENT_USER, keyPath, name, REG_SZ, text);
}

void CVelmorerApp::WriteRunningState()
{
    // A prompt killed with its process leaves PasswdCheck at 1, which would shut every later
    // second start out; the first instance knows no prompt is open.
    WriteProgramFlag("PasswdCheck", 0);
    if (IsNtFamily())
        WriteText(RUN_KEY, RUN_VALUE_NAME, RunValueText());
    WriteProgramFlag("KVRuning", 1);
    WriteText(KORVANA_KEY, "RuningPath", GetProgramPath());
    WriteText(KORVANA_KEY, "InstallPath", GetProgramPath());
    if (!CRegistryAccess::KeyExists(HKEY_CURRENT_USER, KORVANA_VOLUME_CREATE_KEY))
        CRegistryAccess::CreateSubKey(HKEY_CURRENT_USER, KORVANA_KEY, "VolumeCreateFile");
}

struct OptionDefault {
    LPCTSTR Name;
    DWORD Value;
};

// In the order they are written.
static const OptionDefault FirstRunDefaults[] = {
    {"RemoveableMedia", 0}, {"AutoTimer", 0},        {"AutoUnount2", 0}, {"AutoMount", 1},   {"ShowTrayIcon", 1},
    {"CustomDriveLabel", 1}, {"SetPsw", 1},          {"AutoUnount1", 1}, {"AutoSave", 1},    {"KVFileIcon", 1},
};

void CVelmorerApp::WriteFirstRunDefaults()
{
    if (CRegistryAccess::KeyExists(HKEY_CURRENT_USER, KORVANA_OPTION_KEY))
        return;
    CRegistryAccess::CreateSubKey(HKEY_CURRENT_USER, KORVANA_KEY, "Option");
    if (!m_Passwords.SetApplPassword(""))
        AfxMessageBox("Failed SetApplPassword");
    for (const OptionDefault &option : FirstRunDefaults)
        CRegistryAccess::WriteDword(HKEY_CURRENT_USER, KORVANA_OPTION_KEY, option.Name, REG_DWORD,
                                    reinterpret_cast<const BYTE *>(&option.Value));
}

void RegisterContainerFileType()
{
    if (CRegistryAccess::KeyExists(HKEY_CLASSES_ROOT, ".qvd"))
        return;
    CRegistryAccess::CreateSubKey(HKEY_CLASSES_ROOT, "", ".qvd");
    CRegistryAccess::WriteString(HKEY_CLASSES_ROOT, ".qvd", "", REG_SZ, "KvrDt");
    CRegistryAccess::CreateSubKey(HKEY_CLASSES_ROOT, "", "KvrDt");
    CRegistryAccess::WriteString(HKEY_CLASSES_ROOT, "KvrDt", "", REG_SZ, "Kiveled File");
    CRegistryAccess::CreateSubKey(HKEY_CLASSES_ROOT, "KvrDt", "DefaultIcon");
}

// The icon lies in the program's folder, whatever the folder's name holds.
void SetContainerFileIcon(BOOL on)
{
    if (on)
        CRegistryAccess::WriteString(HKEY_CLASSES_ROOT, "KvrDt\\DefaultIcon", "", REG_SZ,
                                     GetProgramFolder() + CONTAINER_ICON_PATH);
    else
        CRegistryAccess::DeleteValue(HKEY_CLASSES_ROOT, "KvrDt\\DefaultIcon", "");
}
