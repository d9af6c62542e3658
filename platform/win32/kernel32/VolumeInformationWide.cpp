// GetVolumeInformationW: the ANSI call's answer in UTF-16. The ANSI code page is UTF-8, so the
// label and the file-system name come through whole.
#include "host/common/Utf16.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// Room for the longest label or file-system name a volume answers with, in UTF-8.
constexpr std::size_t ansi_room = 4 * (MAX_PATH + 1);

bool copy_wide(const char *ansi, LPWSTR into, DWORD capacity)
{
    if (!into)
        return true;
    std::u16string wide = host::utf16_of(ansi);
    if (wide.size() + 1 > capacity) {
        SetLastError(ERROR_BAD_LENGTH);
        return false;
    }
    std::memcpy(into, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return true;
}

} // namespace

BOOL WINAPI GetVolumeInformationW(LPCWSTR lpRootPathName, LPWSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                                  LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                                  LPDWORD lpFileSystemFlags, LPWSTR lpFileSystemNameBuffer, DWORD nFileSystemNameSize)
{
    std::string root;
    if (lpRootPathName)
        root = host::utf8_of(lpRootPathName);
    std::array<char, ansi_room> label{};
    std::array<char, ansi_room> file_system{};
    if (!GetVolumeInformationA(lpRootPathName ? root.c_str() : nullptr, label.data(), ansi_room, lpVolumeSerialNumber,
                               lpMaximumComponentLength, lpFileSystemFlags, file_system.data(), ansi_room))
        return FALSE;
    return copy_wide(label.data(), lpVolumeNameBuffer, nVolumeNameSize) &&
           copy_wide(file_system.data(), lpFileSystemNameBuffer, nFileSystemNameSize);
}
