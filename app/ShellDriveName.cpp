// The name under which the shell's drives folder shows a drive, such as "Removable Disk (F:)".
#include "app/DlgRight.h"

#include <shlobj.h>
#include <shlwapi.h>

// A drive of the drives folder is a file-system folder (or holds them).
static BOOL IsDriveItem(IShellFolder *drives, LPCITEMIDLIST item)
{
    // The mask names the attributes to ask about; the call leaves in it those the item has.
    SFGAOF attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR;
    if (FAILED(drives->GetAttributesOf(1, &item, &attributes)))
        return FALSE;
    return (attributes & SFGAO_FOLDER) && (attributes & (SFGAO_HASSUBFOLDER | SFGAO_FOLDER)) &&
           (attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR));
}

// Returns the first matching drive's display name, or an empty string when none matches or the
// folder cannot be enumerated.
static CString FindDriveName(IShellFolder *drives, const CString &driveText)
{
    IEnumIDList *items = NULL;
    if (FAILED(drives->EnumObjects(NULL, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &items)) ||
        !items)
        return CString();
    CString result;
    LPITEMIDLIST item = NULL;
    while (result.IsEmpty() && items->Next(1, &item, NULL) == S_OK) {
        STRRET name;
        char text[MAX_PATH] = "";
        // The drive text must come after position 0: in "Disk (F:)" it is found at 6, while a name
        // that begins with "F:" is passed over.
        if (IsDriveItem(drives, item) && SUCCEEDED(drives->GetDisplayNameOf(item, SHGDN_INFOLDER, &name)) &&
            SUCCEEDED(StrRetToBufA(&name, item, text, sizeof text)) && CString(text).Find(driveText) > 0)
            result = text;
        // Each enumerated item is the caller's to free; a match has already been copied into
        // result.
        CoTaskMemFree(item);
    }
    items->Release();
    return result;
}

CString CDlgRight::GetShellDriveName(LPCSTR driveRoot)
{
    // "F:\" is cut to "F:", as display names hold it.
    CString driveText = CString(driveRoot).Left(2);
    IShellFolder *desktop = NULL;
    if (FAILED(SHGetDesktopFolder(&desktop)))
        return CString();
    CString result;
    LPITEMIDLIST drivesItem = NULL;
    IShellFolder *drives = NULL;
    if (SUCCEEDED(SHGetSpecialFolderLocation(NULL, CSIDL_DRIVES, &drivesItem)) &&
        SUCCEEDED(desktop->BindToObject(drivesItem, NULL, IID_IShellFolder, reinterpret_cast<void **>(&drives)))) {
        result = FindDriveName(drives, driveText);
        drives->Release();
    }
    // Freed outside the branch above, since the id list may exist even when binding to it failed.
    if (drivesItem)
        ILFree(drivesItem);
    desktop->Release();
    return result;
}
