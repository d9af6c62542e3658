// The device instance behind a drive letter as the mounted-devices table records it, and the
// name the device's enumeration key gives it.
#include "engine/UsbDeviceLocator.h"

#include <cctype>
#include <cstring>

static const char MountedDevicesKey[] = "SYSTEM\\MountedDevices";
static const char EnumKey[] = "SYSTEM\\CurrentControlSet\\Enum\\";
// A longer value makes the registry query fail, so it is refused rather than cut.
static const DWORD MaxValueBytes = 1024;
static const size_t MaxEnumIdLength = 1023;

// With orLater the major number is a minimum, otherwise it must match exactly: asked for 6, a
// reported 10 passes only with orLater.
BOOL IsWindowsMajorVersion(DWORD major, BOOL orLater)
{
    OSVERSIONINFOA version;
    memset(&version, 0, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return FALSE;
    return orLater ? version.dwMajorVersion >= major : version.dwMajorVersion == major;
}

static BOOL HasDevicePrefix(const WCHAR *text, size_t length)
{
    if (length < 4 || text[1] != '?' || text[2] != '?')
        return FALSE;
    return (text[0] == '\\' && text[3] == '\\') || (text[0] == '_' && text[3] == '_');
}

// The value is trusted for no more characters than it holds.
static void InstanceIdOfText(const WCHAR *text, size_t length, char *buffer, DWORD size)
{
    DWORD used = 0;
    for (size_t at = 4; at < length && used + 1 < size; at++) {
        if (text[at] == '{' || (text[at] == '#' && at + 1 < length && text[at + 1] == '{'))
            break;
        buffer[used++] = text[at] == '#' ? '\\' : (char)(text[at] & 0xFF);
    }
    buffer[used] = '\0';
}

// The drive is appended as given to form the value's name, so it must be written as the table
// writes it, "E:" without a backslash. With a size above zero, the buffer holds an empty string
// after any failure.
BOOL GetMountedDevicesInstanceId(LPCSTR drive, char *buffer, DWORD size)
{
    if (size == 0)
        return FALSE;
    buffer[0] = '\0';
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, MountedDevicesKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return FALSE;
    char valueName[64];
    strcpy(valueName, "\\DosDevices\\");
    strncat(valueName, drive, sizeof valueName - strlen(valueName) - 1);
    WCHAR data[MaxValueBytes / sizeof(WCHAR)];
    DWORD type = 0, bytes = sizeof data;
    LONG status = RegQueryValueExA(key, valueName, NULL, &type, (BYTE *)data, &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_BINARY)
        return FALSE;
    // The count comes from the bytes the registry returned; an odd last byte is dropped.
    size_t length = bytes / sizeof(WCHAR);
    if (!HasDevicePrefix(data, length))
        return FALSE;
    InstanceIdOfText(data, length, buffer, size);
    return TRUE;
}

// Windows 6 files some sticks of this maker one level deeper than the id the table names.
static void AdjustJetFlashId(char *instanceId)
{
    if (!IsWindowsMajorVersion(6, FALSE) || strstr(instanceId, "JetFlash") == NULL)
        return;
    char *last = strrchr(instanceId, '\\');
    if (last == NULL)
        return;
    for (char *at = last - 1; at >= instanceId; at--) {
        if (*at == '\\') {
            *at = '/';
            return;
        }
    }
}

// The name buffer must hold MaxValueBytes + 1 bytes. Registry text may lack a terminator, and the
// zeroed extra byte supplies one even for a value of full length.
static BOOL ReadDeviceName(HKEY key, LPCSTR valueName, char *name, DWORD *type)
{
    DWORD bytes = MaxValueBytes;
    memset(name, 0, MaxValueBytes + 1);
    return RegQueryValueExA(key, valueName, NULL, type, (BYTE *)name, &bytes) == ERROR_SUCCESS;
}

// The instance id is not const because it may be edited in place before the lookup.
BOOL GetDeviceFriendlyName(char *instanceId, char *buffer, DWORD size)
{
    if (size == 0)
        return FALSE;
    buffer[0] = '\0';
    if (instanceId == NULL || instanceId[0] == '\0')
        return FALSE;
    AdjustJetFlashId(instanceId);
    // sizeof EnumKey already counts the terminator, so an id of MaxEnumIdLength characters just
    // fits.
    char keyPath[sizeof EnumKey + MaxEnumIdLength];
    strcpy(keyPath, EnumKey);
    strncat(keyPath, instanceId, MaxEnumIdLength);
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return FALSE;
    char name[MaxValueBytes + 1];
    DWORD type = 0;
    // The description is asked for only when the friendly name cannot be read; a friendly name of
    // another type than REG_SZ ends in FALSE without that second try.
    BOOL read = ReadDeviceName(key, "FriendlyName", name, &type) || ReadDeviceName(key, "DeviceDesc", name, &type);
    RegCloseKey(key);
    if (!read || type != REG_SZ)
        return FALSE;
    strncpy(buffer, name, size - 1);
    buffer[size - 1] = '\0';
    return TRUE;
}

// A star accepts the whole rest of the text, so whatever follows it in the pattern is ignored.
// Case does not count.
BOOL WildcardMatch(LPCSTR text, LPCSTR pattern)
{
    if (text == NULL || pattern == NULL)
        return FALSE;
    for (;; text++, pattern++) {
        // Tested before the end of the text, so "USB*" also matches "USB".
        if (*pattern == '*')
            return TRUE;
        if (*text == '\0' || *pattern == '\0')
            return *text == '\0' && *pattern == '\0';
        if (toupper((unsigned char)*text) != toupper((unsigned char)*pattern))
            return FALSE;
    }
}
