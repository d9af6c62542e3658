/*
 * Reaches the registry by root and path, opening the key for the work at hand and closing it
 * again, so no handle outlives a call. Everything goes through OpenKey, which asks for full
 * access, so even a read fails on a key the user may only read. Writes end in SetValue, and only
 * WriteValue creates a missing key first. Failure shows as FALSE, or as 0 from ReadByte.
 */
#include "engine/RegistryAccess.h"
#include "engine/WipeText.h"

#include <windows.h>

#include <cstring>
#include <vector>

// Counts the terminator, so the longest text for a caller's buffer is 259 characters.
#define REGISTRY_STRING_BYTES 260

// The caller closes the key. NULL does not tell a missing key from a refused one.
static HKEY OpenKey(HKEY root, LPCTSTR keyPath)
{
    HKEY key = NULL;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return NULL;
    return key;
}

static BOOL SetValue(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, DWORD type, const BYTE *data, DWORD size)
{
    HKEY key = OpenKey(root, keyPath);
    if (key == NULL)
        return FALSE;
    BOOL result = RegSetValueExA(key, valueName, 0, type, data, size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return result;
}

BOOL CRegistryAccess::KeyExists(HKEY root, LPCTSTR keyPath)
{
    HKEY key = OpenKey(root, keyPath);
    if (key == NULL)
        return FALSE;
    RegCloseKey(key);
    return TRUE;
}

// Succeeds too when the subkey is already there, since the call then opens it. An empty parent
// path stands for the root itself.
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
    // Only one byte is read from the caller's data, so a pointer to a single BYTE will do and the
    // stored number is at most 255.
    DWORD value = *data;
    return SetValue(root, keyPath, valueName, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
}

// Only the key's last level is made; a missing parent fails the write.
BOOL CRegistryAccess::WriteValue(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, DWORD type, const BYTE *data)
{
    if (!KeyExists(root, keyPath)) {
        CString path(keyPath);
        // "Software\Korvana\Option" splits at 16 into the parent "Software\Korvana" and the new
        // key "Option". Without a backslash, split is -1 and the whole path becomes a key directly
        // under the root.
        int split = path.ReverseFind('\\');
        CString parent = split < 0 ? CString() : path.Left(split);
        if (!CreateSubKey(root, parent, path.Mid(split + 1)))
            return FALSE;
    }
    return WriteDword(root, keyPath, valueName, type, data);
}

// Gives the lowest byte of a DWORD, so a stored 256 reads as 0, just like a missing value.
BYTE CRegistryAccess::ReadByte(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, DWORD type)
{
    BYTE buffer[8] = {};
    // Any other type leaves no room, so a value that holds data fails the query and reads as 0.
    DWORD size = type == REG_DWORD ? sizeof(DWORD) : 0;
    HKEY key = OpenKey(root, keyPath);
    if (key == NULL)
        return 0;
    if (RegQueryValueExA(key, valueName, NULL, NULL, buffer, &size) != ERROR_SUCCESS)
        buffer[0] = 0;
    RegCloseKey(key);
    return buffer[0];
}

// The value's bytes, as many as the registry holds: sized from its own answer, and asked again
// when the value grew between the two questions. The bytes are wiped before they are given
// back, since some of these values are pass phrases.
static BOOL QueryValueBytes(HKEY key, LPCTSTR valueName, std::vector<BYTE> &bytes)
{
    for (;;) {
        DWORD size = 0;
        if (RegQueryValueExA(key, valueName, NULL, NULL, NULL, &size) != ERROR_SUCCESS)
            return FALSE;
        // Done before assign, which may move to a larger block and free the old one with its
        // contents.
        SecureZeroMemory(bytes.data(), bytes.size());
        bytes.assign(size, 0);
        LONG status = RegQueryValueExA(key, valueName, NULL, NULL, bytes.data(), &size);
        if (status == ERROR_SUCCESS) {
            // The value may also have shrunk in between; the second answer gives the true length.
            bytes.resize(size);
            return TRUE;
        }
        if (status != ERROR_MORE_DATA)
            return FALSE;
    }
}

// The text ends at its first terminator, or with the value when it was stored without one.
BOOL CRegistryAccess::ReadString(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, CString &text)
{
    HKEY key = OpenKey(root, keyPath);
    if (key == NULL)
        return FALSE;
    std::vector<BYTE> bytes;
    BOOL read = QueryValueBytes(key, valueName, bytes);
    RegCloseKey(key);
    if (read) {
        const char *start = reinterpret_cast<const char *>(bytes.data());
        text = CString(start, static_cast<int>(strnlen(start, bytes.size())));
    }
    // Runs after a failed read as well, when bytes of an earlier round may still be there.
    SecureZeroMemory(bytes.data(), bytes.size());
    return read;
}

// The caller's buffer changes only when a whole text that leaves room for its terminator was
// read.
BOOL CRegistryAccess::ReadString(HKEY root, LPCTSTR keyPath, char *buffer, LPCTSTR valueName)
{
    // The buffer must have room for REGISTRY_STRING_BYTES; a longer text is refused, not cut.
    CString text;
    BOOL fits = ReadString(root, keyPath, valueName, text) && text.GetLength() < REGISTRY_STRING_BYTES;
    if (fits)
        memcpy(buffer, static_cast<LPCTSTR>(text), text.GetLength() + 1);
    WipeText(text);
    return fits;
}

// The length leaves out the terminator, so the value is stored without one; the CString form of
// ReadString then ends the text with the value's size.
BOOL CRegistryAccess::WriteString(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, DWORD type, const CString &text)
{
    return SetValue(root, keyPath, valueName, type, reinterpret_cast<const BYTE *>(static_cast<LPCTSTR>(text)),
                    static_cast<DWORD>(text.GetLength()));
}

// A value that does not exist also gives FALSE.
BOOL CRegistryAccess::DeleteValue(HKEY root, LPCTSTR keyPath, LPCTSTR valueName)
{
    HKEY key = OpenKey(root, keyPath);
    if (key == NULL)
        return FALSE;
    BOOL result = RegDeleteValueA(key, valueName) == ERROR_SUCCESS;
    RegCloseKey(key);
    return result;
}
