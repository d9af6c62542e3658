// The process as Windows describes it to itself: its module, command line, folders and version.
#include "host/common/MachineConfig.h"
#include "win32/ProcessEnvironment.h"
#include "win32/kernel32/Modules.h"

#include <windows.h>

#include <cstring>

using namespace win32;

namespace {

constexpr const char *system_directory = "C:\\WINDOWS\\system32";

// The GetCurrentDirectory convention: the length copied, or the size needed with the NUL.
DWORD copy_or_measure(const std::string &text, LPSTR buffer, DWORD capacity)
{
    if (buffer == nullptr || text.size() + 1 > capacity)
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// A program that finds no machine.conf runs on the default machine.
host::MachineConfig machine_config()
{
    auto loaded = host::load_machine_config(host::MachineLayout{program_machine()}.config());
    return loaded ? loaded.value() : host::MachineConfig{};
}

} // namespace

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    // The program's own module and the libraries read from files have files of their own.
    std::optional<std::string> library;
    if (hModule != nullptr && hModule != program_module() && !(library = library_path(hModule))) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (lpFilename == nullptr || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::string &path = library ? *library : module_path();
    if (path.size() + 1 > nSize) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

LPSTR WINAPI GetCommandLineA()
{
    return const_cast<LPSTR>(command_line().c_str());
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    return copy_or_measure(current_directory(), lpBuffer, nBufferLength);
}

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    return copy_or_measure(system_directory, lpBuffer, uSize);
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation)
{
    if (lpVersionInformation == nullptr || lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    host::MachineConfig config = machine_config();
    lpVersionInformation->dwMajorVersion = config.major_version;
    lpVersionInformation->dwMinorVersion = config.minor_version;
    lpVersionInformation->dwBuildNumber = config.build_number;
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // Windows 9x carries the major and minor version in the build number's high word as well.
    if (config.family == "9x") {
        constexpr DWORD build_bits = 0xFFFF;
        lpVersionInformation->dwBuildNumber = (config.build_number & build_bits) |
                                              ((config.major_version & 0xFF) << 24) |
                                              ((config.minor_version & 0xFF) << 16);
        lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    }
    std::memset(lpVersionInformation->szCSDVersion, 0, sizeof(lpVersionInformation->szCSDVersion));
    std::strncpy(lpVersionInformation->szCSDVersion, config.service_pack.c_str(),
                 sizeof(lpVersionInformation->szCSDVersion) - 1);
    return TRUE;
}

// The version packed as the oldest programs read it: the major version in the low byte, the minor
// in the next, the build in the high word; the high bit stays clear on the NT family. Windows 9x
// sets the high bit and keeps the rest of the high word to itself.
DWORD WINAPI GetVersion()
{
    host::MachineConfig config = machine_config();
    constexpr DWORD build_mask = 0x7FFF;
    constexpr DWORD windows_9x_bit = 0x80000000;
    DWORD version = (config.major_version & 0xFF) | ((config.minor_version & 0xFF) << 8);
    if (config.family == "9x")
        return version | windows_9x_bit;
    return version | ((config.build_number & build_mask) << 16);
}
