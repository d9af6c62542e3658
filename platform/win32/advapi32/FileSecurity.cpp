// The security of a file by its name: the parts a call names, asked of or handed to the file
// system as a self-relative descriptor. What a file system without security answers is its own.
#include "win32/advapi32/SecurityDescriptors.h"
#include "win32/kernel32/DosPath.h"
#include "win32/kernel32/KernelFile.h"
#include "win32/ProcessEnvironment.h"

#include <winternl.h>

#include <cstring>

namespace {

// Any bit outside these four makes open_for_security refuse the call with ERROR_INVALID_PARAMETER
// before a file is opened.
constexpr SECURITY_INFORMATION known_parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                             DACL_SECURITY_INFORMATION | SACL_SECURITY_INFORMATION;
// Sharing everything keeps this open from failing over the read, write or delete access of those
// who already have the file open.
constexpr ULONG share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The rights an open needs to read or change the parts, as Windows asks for them.
ACCESS_MASK access_for(SECURITY_INFORMATION information, bool set)
{
    // Reading DACL and SACL together needs ACCESS_SYSTEM_SECURITY | READ_CONTROL; reading the SACL
    // alone needs only ACCESS_SYSTEM_SECURITY. Setting the same two needs ACCESS_SYSTEM_SECURITY |
    // WRITE_DAC.
    ACCESS_MASK access = 0;
    if (information & SACL_SECURITY_INFORMATION)
        access |= ACCESS_SYSTEM_SECURITY;
    if (!set)
        return access | ((information & ~SACL_SECURITY_INFORMATION) ? READ_CONTROL : 0);
    // Owner and group share one right, so either of them brings in WRITE_OWNER.
    if (information & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION))
        access |= WRITE_OWNER;
    if (information & DACL_SECURITY_INFORMATION)
        access |= WRITE_DAC;
    return access;
}

// Returns null with the thread's last error already set, so both callers return FALSE without
// setting one of their own.
std::shared_ptr<win32::KernelFile> open_for_security(LPCSTR name, SECURITY_INFORMATION information, bool set)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A request for no parts is refused too, since it would otherwise open the file with
    // SYNCHRONIZE alone.
    if (!information || (information & ~known_parts)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto path = win32::nt_path_of(name, win32::current_directory());
    if (!path) {
        SetLastError(path.error());
        return nullptr;
    }
    // A folder's security is read and set as a file's: the open takes either.
    host::CreateFileRequest request{std::move(path.value()), static_cast<ACCESS_MASK>(access_for(information, set) | SYNCHRONIZE), 0,
                                    share_all, FILE_OPEN, FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT};
    // SYNCHRONIZE was added to the computed rights because NT demands it with
    // FILE_SYNCHRONOUS_IO_NONALERT. FILE_OPEN never creates, so a missing file is an error.
    auto file = win32::open_kernel_file(request);
    if (!file) {
        SetLastError(file.error());
        return nullptr;
    }
    return file.value();
}

} // namespace

BOOL WINAPI SetFileSecurityA(LPCSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                             PSECURITY_DESCRIPTOR pSecurityDescriptor)
{
    // The descriptor is checked before the name, so a bad descriptor answers
    // ERROR_INVALID_SECURITY_DESCR even when the name is bad as well.
    auto parts = win32::advapi32::parts_of(pSecurityDescriptor);
    if (!parts) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    if ((SecurityInformation & OWNER_SECURITY_INFORMATION) && parts->owner.empty()) {
        SetLastError(ERROR_INVALID_OWNER);
        return FALSE;
    }
    auto file = open_for_security(lpFileName, SecurityInformation, true);
    if (!file)
        return FALSE;
    // The descriptor is rebuilt from all the parsed parts; SecurityInformation goes along with it
    // to say which of them the call names.
    auto descriptor = platform::security::self_relative(*parts);
    return win32::report_status(file->kernel().set_security(file->handle(), SecurityInformation, descriptor));
}

BOOL WINAPI GetFileSecurityA(LPCSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                             PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength, LPDWORD lpnLengthNeeded)
{
    if (!lpnLengthNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A failed open or query leaves *lpnLengthNeeded as it was; it is written only once the
    // descriptor's size is known.
    auto file = open_for_security(lpFileName, RequestedInformation, false);
    if (!file)
        return FALSE;
    auto descriptor = file->kernel().query_security(file->handle(), RequestedInformation);
    if (!descriptor)
        return win32::report_status(descriptor.error());
    *lpnLengthNeeded = static_cast<DWORD>(descriptor->size());
    // The length has been told by now, so a caller may pass a null buffer first and call again
    // with enough room. A short buffer receives nothing, not a truncated descriptor.
    if (!pSecurityDescriptor || nLength < descriptor->size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(pSecurityDescriptor, descriptor->data(), descriptor->size());
    return TRUE;
}
