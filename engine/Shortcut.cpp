// Shell links through the shell's link object and its persistence interface.
#include "engine/Shortcut.h"

#include <objbase.h>
#include <objidl.h>
#include <shobjidl.h>

static const char ThisProgram[] = "_this";

// Turns the reserved target into the full path of the running program and hands any other target
// back unchanged.
static CString LinkTargetPath(const CString &target)
{
    if (target != ThisProgram)
        return target;
    // The array starts zeroed and is one longer than the size passed on, so a path cut at MAX_PATH
    // characters still ends in a zero.
    char path[MAX_PATH + 1] = {0};
    GetModuleFileNameA(NULL, path, MAX_PATH);
    return CString(path);
}

BOOL CShortcut::CreateLink(const CString &target, const CString &linkName, const CString &folder,
                           const CString &description, const CString &iconPath, int iconIndex)
{
    CString targetPath = LinkTargetPath(target);
    // The parts are joined as they stand: "D:\" and "Mount" give D:\Mount.lnk.
    CString linkFile = folder + linkName + "." + "lnk";
    CoInitialize(NULL);
    IShellLinkA *link = NULL;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void **)&link)))
        return FALSE;
    link->SetPath(targetPath);
    link->SetDescription(description);
    if (!m_arguments.IsEmpty())
        link->SetArguments(m_arguments);
    // The link object is saved through a second interface, which holds its own reference, so both
    // pointers are released at the end.
    IPersistFile *file = NULL;
    if (FAILED(link->QueryInterface(IID_IPersistFile, (void **)&file))) {
        link->Release();
        return FALSE;
    }
    WCHAR wideName[MAX_PATH + 1] = {0};
    BOOL result = FALSE;
    // Save takes a wide path. A path too long for the array converts to 0, and then nothing is
    // saved and the result stays FALSE.
    if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, linkFile, -1, wideName, MAX_PATH) != 0) {
        if (!iconPath.IsEmpty())
            link->SetIconLocation(iconPath, iconIndex);
        result = SUCCEEDED(file->Save(wideName, TRUE));
    }
    file->Release();
    link->Release();
    return result;
}
