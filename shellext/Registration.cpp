/*
 * Writes and removes the registry entries through which Explorer finds the context menu handler.
 * RegisterDeleteMenu builds a table of rows and has WriteTextValue create the key and set the
 * value for each; UnregisterDeleteMenu deletes keys one by one. Neither undoes its earlier steps
 * when a later one fails.
 */
#include "Registration.h"

#include "MenuHandlerClass.h"

#include <commctrl.h>

#include <cstring>

namespace {

const char approved_key[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
const char named_class_key[] = "software\\classes\\clsid\\" MENU_HANDLER_NAME;
const char file_menu_key[] = "*\\shellex\\ContextMenuHandlers\\" MENU_HANDLER_NAME;
const char folder_menu_key[] = "Folder\\shellex\\ContextMenuHandlers\\" MENU_HANDLER_NAME;

// One value of the table; the write's own result is not looked at, only the key's creation.
BOOL WriteTextValue(HKEY root, LPCTSTR key, LPCTSTR name, LPCTSTR data)
{
    HKEY opened = nullptr;
    if (RegCreateKeyExA(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
        return FALSE;
    // REG_SZ data includes its terminating null, hence the one added to the length.
    RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(data), static_cast<DWORD>(strlen(data) + 1));
    RegCloseKey(opened);
    return TRUE;
}

BOOL IsNtFamily()
{
    OSVERSIONINFOA version = {};
    // GetVersionExA fails unless the size is filled in first.
    version.dwOSVersionInfoSize = sizeof(version);
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

CString ModulePath(HINSTANCE module)
{
    // The zeroed buffer makes a failed call give an empty path.
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    return CString(path);
}

// A null value name stands for the key's default value. The key and the data are CStrings because
// some are built at run time and must live as long as the table.
struct RegistrationRow {
    HKEY root;
    CString key;
    LPCTSTR value;
    CString data;
};

} // namespace

HRESULT RegisterDeleteMenu(HINSTANCE module)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    CString classId = GetMenuHandlerClassText();
    CString classKey = "CLSID\\" + classId;
    CString serverKey = classKey + "\\InProcServer32";
    // The named class key is written twice, as the handler has always registered it.
    const RegistrationRow rows[] = {
        {HKEY_CLASSES_ROOT, classKey, nullptr, MENU_HANDLER_NAME},
        {HKEY_CLASSES_ROOT, serverKey, nullptr, ModulePath(module)},
        {HKEY_CLASSES_ROOT, serverKey, "ThreadingModel", "Apartment"},
        {HKEY_LOCAL_MACHINE, named_class_key, nullptr, classId},
        {HKEY_CLASSES_ROOT, file_menu_key, nullptr, classId},
        {HKEY_LOCAL_MACHINE, named_class_key, nullptr, classId},
        {HKEY_CLASSES_ROOT, folder_menu_key, nullptr, classId},
    };
    for (const RegistrationRow &row : rows) {
        if (!WriteTextValue(row.root, row.key, row.value, row.data))
            return SELFREG_E_CLASS;
    }
    // Explorer on the NT family loads only the handlers listed as approved.
    if (IsNtFamily() && !WriteTextValue(HKEY_LOCAL_MACHINE, approved_key, classId, MENU_HANDLER_NAME))
        return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT UnregisterDeleteMenu()
{
    CString classKey = "CLSID\\" + GetMenuHandlerClassText();
    // The server key comes before the class key that holds it, since RegDeleteKey on the NT family
    // does not delete a key that still has subkeys.
    const CString keys[] = {classKey + "\\InProcServer32", classKey, file_menu_key, folder_menu_key};
    for (const CString &key : keys) {
        // A key that is already gone counts as a failure too.
        if (RegDeleteKeyA(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
    }
    return S_OK;
}
