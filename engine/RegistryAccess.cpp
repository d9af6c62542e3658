#include "engine/RegistryAccess.h"

#include <cstring>

#define REGISTRY_STRING_BYTES 260

static HKEY OpenKey(HKEY root, LPCTSTR keyPath)
{
    HKEY key = NULL;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return NULL;
    return key;
}

BOOL CRegistryAccess::KeyExists(HKEY root, LPCTSTR keyPath)
{
    HKEY key = OpenKey(root, keyPath);
    if (key == NULL)
        return FALSE;
    RegCloseKey(key);
    return TRUE;
}

BOOL CRegistryAccess::CreateSubKey(HKEY root, LPCTSTR parentPath, LPCTSTR subKeyName)
{
    HKEY parent = OpenKey(root, parentPath);
    if (parent == NULL)
        return FALSE;
    HKEY created = NULL;
    DWORD disposition = 0;
    BOOL result = RegCreateKeyExA(parent, subKeyName, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                                  &created, &disposition) == ERROR_SUCCESS;
    if (result)
        RegCloseKey(created);
    RegCloseKey(parent);
    return result;
}

BOOL CRegistryAccess::WriteDword(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, DWORD type, const BYTE *data)
{
    if (type != REG_DWORD || data == NULL)
        return FALSE;
    HKEY key = OpenKey(root, keyPath);
    if (key == NULL)
        return FALSE;
    DWORD value = *data;
    BOOL result = RegSetValueExA(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value),
                                 sizeof value) == ERROR_SUCCESS;
    RegCloseKey(key);
    return result;
}

// Only the key's last level is made; a missing parent fails the write.
BOOL CRegistryAccess::WriteValue(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, DWORD type, const BYTE *data)
{
    if (!KeyExists(root, keyPath)) {
        CString path(keyPath);
        int split = path.ReverseFind('\\');
        CString parent = split < 0 ? CString() : path.Left(split);
        if (!CreateSubKey(root, parent, path.Mid(split + 1)))
            return FALSE;
    }
    return WriteDword(root, keyPath, valueName, type, data);
}

BYTE CRegistryAccess::ReadByte(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, DWORD type)
{
    BYTE buffer[8] = {};
    DWORD size = type == REG_DWORD ? sizeof(DWORD) : 0;
    HKEY key = OpenKey(root, keyPath);
    if (key == NULL)
        return 0;
    if (RegQueryValueExA(key, valueName, NULL, NULL, buffer, &size) != ERROR_SUCCESS)
        buffer[0] = 0;
    RegCloseKey(key);
    return buffer[0];
}

// The caller's buffer changes only when a whole text that leaves room for its terminator was
// read.
BOOL CRegistryAccess::ReadString(HKEY root, LPCTSTR keyPath, char *buffer, LPCTSTR valueName)
{
    HKEY key = OpenKey(root, keyPath);
    if (key == NULL)
        return FALSE;
    BYTE text[REGISTRY_STRING_BYTES] = {};
    DWORD size = sizeof text;
    BOOL read = RegQueryValueExA(key, valueName, NULL, NULL, text, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read || size >= REGISTRY_STRING_BYTES)
        return FALSE;
    memcpy(buffer, text, size);
    buffer[size] = 0;
    return TRUE;
}

BOOL CRegistryAccess::WriteString(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, DWORD type, const CString &text)
{
    HKEY key = OpenKey(root, keyPath);
    if (key == NULL)
        return FALSE;
    BOOL result = RegSetValueExA(key, valueName, 0, type, reinterpret_cast<const BYTE *>(static_cast<LPCTSTR>(text)),
                                 static_cast<DWORD>(text.GetLength())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return result;
}

BOOL CRegistryAccess::DeleteValue(HKEY root, LPCTSTR keyPath, LPCTSTR valueName)
{
    HKEY key = OpenKey(root, keyPath);
    if (key == NULL)
        return FALSE;
    BOOL result = RegDeleteValueA(key, valueName) == ERROR_SUCCESS;
    RegCloseKey(key);
    return result;
}
