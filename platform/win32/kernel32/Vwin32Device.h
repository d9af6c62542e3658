// The VWIN32 device of a Windows 9x machine, "\\.\VWIN32": the DOS disk services its programs
// reach through DeviceIoControl, answered inside the process over the drive's volume device.
// A machine of the NT family has no such device, and the name opens nothing there.
#pragma once

#include <windef.h>

#include <optional>
#include <string_view>

namespace win32 {

// "\\.\VWIN32" in any case.
bool names_vwin32(std::string_view path);
// A new handle to the device; INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND on the NT family.
HANDLE open_vwin32();
// The device's DeviceIoControl when `handle` is one of its handles; nullopt for any other handle.
std::optional<BOOL> vwin32_control(HANDLE handle, DWORD code, LPVOID input, DWORD input_size, LPVOID output,
                                   DWORD output_size, LPDWORD returned);

} // namespace win32
