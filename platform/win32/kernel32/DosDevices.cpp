// DOS device names and drive letters, as the kernel keeps them under \??.
#include "host/common/StatusMapping.h"
#include "host/common/Utf16.h"
#include "win32/KernelPort.h"
#include "win32/ProcessEnvironment.h"
#include "win32/kernel32/DosPath.h"
#include "win32/kernel32/KernelFile.h"

#include <windows.h>

#include <cstring>

using namespace win32;

namespace {

constexpr int drive_count = 26;

// Null means the kernel cannot be reached, with the last error already set; callers just return
// their own failure value.
std::shared_ptr<KernelPort> port_or_fail()
{
    auto port = kernel_port();
    if (!port)
        SetLastError(ERROR_NOT_READY);
    return port;
}

// A target that is not raw is a DOS path, which the kernel knows by its NT name.
Result<std::u16string> target_of(LPCSTR target, DWORD flags)
{
    if (flags & DDD_RAW_TARGET_PATH)
        return host::utf16_of(target);
    return nt_path_of(target, current_directory());
}

// Copies NUL-terminated texts and the closing NUL; the count of characters stored, or 0 with
// ERROR_INSUFFICIENT_BUFFER when they do not all fit.
DWORD copy_multi_string(const std::vector<std::u16string> &texts, LPSTR buffer, DWORD capacity)
{
    // Texts "A" and "BC" become A, NUL, B, C, NUL, NUL, a count of 6. An empty list still gives
    // one NUL and a count of 1. Sizes are in UTF-8 bytes, and nothing is copied unless all of it
    // fits.
    std::string joined;
    for (const auto &text : texts) {
        joined += host::utf8_of(text);
        joined += '\0';
    }
    joined += '\0';
    if (buffer == nullptr || joined.size() > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, joined.data(), joined.size());
    return static_cast<DWORD>(joined.size());
}

} // namespace

// Defines a device name or removes one, after checking the arguments and before reaching for the
// kernel. A target is required to define, and to remove with an exact match; a plain removal
// ignores it and passes null to the kernel. Where a target is used, it is converted the same way
// for defining and removing, so an exact match compares like with like.
BOOL WINAPI DefineDosDeviceA(DWORD dwFlags, LPCSTR lpDeviceName, LPCSTR lpTargetPath)
{
    bool remove = (dwFlags & DDD_REMOVE_DEFINITION) != 0;
    bool exact = (dwFlags & DDD_EXACT_MATCH_ON_REMOVE) != 0;
    if (lpDeviceName == nullptr || *lpDeviceName == '\0' || (!remove && (lpTargetPath == nullptr || !*lpTargetPath)) ||
        (remove && exact && lpTargetPath == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto port = port_or_fail();
    if (!port)
        return FALSE;
    std::u16string name = host::utf16_of(lpDeviceName);
    if (remove) {
        if (!exact)
            return report_status(port->kernel().remove_dos_device(name, nullptr));
        auto target = target_of(lpTargetPath, dwFlags);
        if (!target) {
            SetLastError(target.error());
            return FALSE;
        }
        return report_status(port->kernel().remove_dos_device(name, &target.value()));
    }
    auto target = target_of(lpTargetPath, dwFlags);
    if (!target) {
        SetLastError(target.error());
        return FALSE;
    }
    return report_status(port->kernel().define_dos_device(name, target.value()));
}

// A null device name lists the names of the devices; otherwise the result holds the targets of
// that one name. Both come back as a multi-string, and 0 means failure.
DWORD WINAPI QueryDosDeviceA(LPCSTR lpDeviceName, LPSTR lpTargetPath, DWORD ucchMax)
{
    auto port = port_or_fail();
    if (!port)
        return 0;
    auto texts = lpDeviceName ? port->kernel().query_dos_device(host::utf16_of(lpDeviceName))
                              : port->kernel().list_dos_devices();
    if (!texts) {
        report_status(texts.error());
        return 0;
    }
    return copy_multi_string(texts.value(), lpTargetPath, ucchMax);
}

DWORD WINAPI GetLogicalDrives()
{
    auto port = port_or_fail();
    if (!port)
        return 0;
    DWORD mask = 0;
    // Bit 0 stands for A, so drives C and D give 4 + 8 = 12. Letters outside A to Z are skipped,
    // which keeps the shift within 26 bits.
    for (const host::DriveLetter &drive : port->kernel().list_drives())
        if (drive.letter >= u'A' && drive.letter < u'A' + drive_count)
            mask |= 1u << (drive.letter - u'A');
    // A mask of 0 is also the failure value, so the last error is cleared to let a caller tell no
    // drives from no kernel.
    SetLastError(ERROR_SUCCESS);
    return mask;
}

// "C:\<NUL>D:\<NUL><NUL>": the length without the last NUL, or the size needed with it when the
// buffer is too small.
DWORD WINAPI GetLogicalDriveStringsA(DWORD nBufferLength, LPSTR lpBuffer)
{
    // When the kernel cannot be reached the mask is 0, and the list comes out empty with the last
    // error left set.
    DWORD mask = GetLogicalDrives();
    std::string roots;
    for (int i = 0; i < drive_count; ++i)
        if (mask & (1u << i)) {
            roots += static_cast<char>('A' + i);
            roots += ":\\";
            roots += '\0';
        }
    // Drives C and D make 8 characters, so a buffer of 9 is needed. A shorter or null one returns
    // 9 and is not written to; a large enough one returns 8.
    if (roots.size() + 1 > nBufferLength || lpBuffer == nullptr)
        return static_cast<DWORD>(roots.size() + 1);
    std::memcpy(lpBuffer, roots.data(), roots.size());
    lpBuffer[roots.size()] = '\0';
    return static_cast<DWORD>(roots.size());
}

UINT WINAPI GetDriveTypeA(LPCSTR lpRootPathName)
{
    // A null path means the root of the current directory, whose first three characters are like
    // "C:\".
    std::string root = lpRootPathName ? lpRootPathName : current_directory().substr(0, 3);
    // Accepts "C:", "C:\" and "C:/"; a longer path is not a root, even on a drive that exists. The
    // size tests come first, so the indexing stays in range.
    bool is_root = (root.size() == 2 || (root.size() == 3 && (root[2] == '\\' || root[2] == '/'))) && root[1] == ':';
    if (!is_root)
        return DRIVE_NO_ROOT_DIR;
    // Clearing this bit turns a lower-case letter into its capital, 'c' (0x63) into 'C' (0x43),
    // for the comparison with the kernel's letters.
    char16_t letter = static_cast<char16_t>(root[0] & ~0x20);
    // Asks for the port directly, so this function sets no last error when there is none; the
    // return value alone tells it.
    auto port = kernel_port();
    if (!port)
        return DRIVE_UNKNOWN;
    for (const host::DriveLetter &drive : port->kernel().list_drives())
        if (drive.letter == letter)
            return static_cast<UINT>(drive.type);
    return DRIVE_NO_ROOT_DIR;
}
