// The program's registry reads and writes: each call opens its key, does one thing and closes it.
// Flags live in the low byte of a REG_DWORD; a missing value reads as 0. Nothing here shows a
// message.
#pragma once

#include <afx.h>
#include <winreg.h>

// The buffer form of ReadString takes a buffer of at least this many bytes.
#define REGISTRY_STRING_BUFFER 261

class CRegistryAccess {
public:
    CRegistryAccess() = delete;

    static BOOL KeyExists(HKEY root, LPCTSTR keyPath);
    static BOOL CreateSubKey(HKEY root, LPCTSTR parentPath, LPCTSTR subKeyName);
    static BOOL WriteDword(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, DWORD type, const BYTE *data);
    static BOOL WriteValue(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, DWORD type, const BYTE *data);
    static BYTE ReadByte(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, DWORD type);
    static BOOL ReadString(HKEY root, LPCTSTR keyPath, char *buffer, LPCTSTR valueName);
    static BOOL ReadString(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, CString &text);
    static BOOL WriteString(HKEY root, LPCTSTR keyPath, LPCTSTR valueName, DWORD type, const CString &text);
    static BOOL DeleteValue(HKEY root, LPCTSTR keyPath, LPCTSTR valueName);
};
