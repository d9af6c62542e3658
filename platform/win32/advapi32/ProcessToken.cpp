// The process's token: the machine's user and the privileges a Windows administrator holds,
// disabled but for those Windows enables by default. Every handle of the process's token names
// the same token, so what one adjusts the others see. Access is not checked against it: the
// token reports what it holds and what was enabled.
#include "host/common/MachineConfig.h"
#include "win32/HandleTable.h"
#include "win32/ProcessEnvironment.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

// One row of the token. Only the attributes change after start-up; name and luid stay fixed, and
// luid is the low part of a LUID whose high part is zero.
struct Privilege {
    std::string_view name;
    DWORD luid;
    DWORD attributes;
};

// The numbers are the well-known LUIDs of the privileges; an administrator's token holds these.
constexpr DWORD by_default = SE_PRIVILEGE_ENABLED | SE_PRIVILEGE_ENABLED_BY_DEFAULT;
// This table is the token's state for the whole process, and its order is the order
// GetTokenInformation reports. The size must match the rows: a larger one would add nameless
// entries with LUID 0.
std::array<Privilege, 20> privileges{{
    {SE_INCREASE_QUOTA_NAME, 5, 0},        {SE_SECURITY_NAME, 8, 0},
    {SE_TAKE_OWNERSHIP_NAME, 9, 0},        {SE_LOAD_DRIVER_NAME, 10, 0},
    {SE_SYSTEM_PROFILE_NAME, 11, 0},       {SE_SYSTEMTIME_NAME, 12, 0},
    {SE_PROF_SINGLE_PROCESS_NAME, 13, 0},  {SE_INC_BASE_PRIORITY_NAME, 14, 0},
    {SE_CREATE_PAGEFILE_NAME, 15, 0},      {SE_BACKUP_NAME, 17, 0},
    {SE_RESTORE_NAME, 18, 0},              {SE_SHUTDOWN_NAME, 19, 0},
    {SE_DEBUG_NAME, 20, 0},                {SE_SYSTEM_ENVIRONMENT_NAME, 22, 0},
    {SE_CHANGE_NOTIFY_NAME, 23, by_default}, {SE_REMOTE_SHUTDOWN_NAME, 24, 0},
    {SE_UNDOCK_NAME, 25, 0},               {SE_MANAGE_VOLUME_NAME, 28, 0},
    {SE_IMPERSONATE_NAME, 29, by_default}, {SE_CREATE_GLOBAL_NAME, 30, by_default},
}};
// Every name Windows knows, held or not, for LookupPrivilegeValueA.
constexpr std::pair<std::string_view, DWORD> known_names[] = {
    {SE_CREATE_TOKEN_NAME, 2},  {SE_ASSIGNPRIMARYTOKEN_NAME, 3}, {SE_LOCK_MEMORY_NAME, 4},
    {SE_MACHINE_ACCOUNT_NAME, 6}, {SE_TCB_NAME, 7},              {SE_CREATE_PERMANENT_NAME, 16},
    {SE_AUDIT_NAME, 21},        {SE_SYNC_AGENT_NAME, 26},        {SE_ENABLE_DELEGATION_NAME, 27},
};
// The two lookup functions read only names and LUIDs, which never change, and so do without it.
std::mutex token_lock; // guards the privileges' attributes

// The last sub-authority of the user's SID.
constexpr DWORD user_relative_id = 1000;
// The bits a caller may set or clear through AdjustTokenPrivileges.
// SE_PRIVILEGE_ENABLED_BY_DEFAULT is not among them, so it survives any adjustment.
constexpr DWORD changeable_attributes = SE_PRIVILEGE_ENABLED | SE_PRIVILEGE_REMOVED;

// Holds only the rights granted at open. The privileges live in the shared table, so closing a
// handle loses no adjustment.
class TokenHandle final : public win32::HandleObject {
public:
    explicit TokenHandle(DWORD access) : access(access) {}
    const DWORD access;
};

// A handle of another kind fails the cast and is answered like an unknown one. Every bit of
// `needed` must have been granted, not just one of them; on failure the last error is set and null
// returned.
std::shared_ptr<TokenHandle> token_of(HANDLE handle, DWORD needed)
{
    auto token = std::dynamic_pointer_cast<TokenHandle>(win32::find_handle(handle));
    if (!token) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((token->access & needed) != needed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return token;
}

bool same_name_without_case(std::string_view a, std::string_view b)
{
    // The sizes are compared first, because std::equal takes only the start of `b` and would
    // otherwise run past its end.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Points into the shared table, so the caller must hold token_lock while it uses the attributes. A
// removed privilege is still found; AdjustTokenPrivileges tests for that itself.
Privilege *held(const LUID &luid)
{
    for (Privilege &privilege : privileges)
        if (luid.HighPart == 0 && privilege.luid == luid.LowPart)
            return &privilege;
    return nullptr;
}

// The machine's one user: S-1-5-21-a-b-c-1000, its three numbers drawn from the machine's
// folder and user name, so that each machine has a user of its own and keeps it.
std::array<DWORD, 3> machine_domain()
{
    // A configuration that cannot be loaded falls back to the default user name, so a SID is still
    // produced.
    auto config = host::load_machine_config(host::MachineLayout{win32::program_machine()}.config());
    std::string seed = win32::program_machine().string() + "|" +
                       (config ? config.value().user_name : host::MachineConfig{}.user_name);
    // The hash is not reset between numbers: each round runs over the whole seed again from where
    // the last one ended, which makes the three differ. Changing the seed, the constants or the
    // shift would give existing machines a different user SID.
    std::array<DWORD, 3> numbers{};
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (DWORD &number : numbers) {
        for (char c : seed)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        // Takes bits 16 to 47 of the hash, then folds them back in before the next round.
        number = static_cast<DWORD>(hash >> 16);
        hash ^= number;
    }
    return numbers;
}

// The binary SID is 8 bytes of header and five sub-authorities of 4 bytes, 28 in all. SID itself
// declares room for just one sub-authority, hence the byte array.
std::array<BYTE, offsetof(SID, SubAuthority) + 5 * sizeof(DWORD)> user_sid()
{
    std::array<BYTE, offsetof(SID, SubAuthority) + 5 * sizeof(DWORD)> sid{};
    SID header{SID_REVISION, 5, SECURITY_NT_AUTHORITY, {}};
    // Copies only the revision, the count of 5 and the authority; the sub-authorities follow
    // separately.
    std::memcpy(sid.data(), &header, offsetof(SID, SubAuthority));
    auto domain = machine_domain();
    const DWORD authorities[5] = {SECURITY_NT_NON_UNIQUE, domain[0], domain[1], domain[2], user_relative_id};
    std::memcpy(sid.data() + offsetof(SID, SubAuthority), authorities, sizeof authorities);
    return sid;
}

// Writes a record of `length` bytes through `fill` when it fits; the length is told either way.
template <class Fill>
BOOL answer(LPVOID into, DWORD room, PDWORD length_out, DWORD length, Fill fill)
{
    if (!length_out) {
        SetLastError(ERROR_INVALID_PARAMETER); // Windows faults here; a caller without it gets nothing
        return FALSE;
    }
    *length_out = length;
    if (!into || room < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // `fill` runs only when the whole record fits, so the writers passed in need no bounds checks.
    fill(static_cast<BYTE *>(into));
    return TRUE;
}

DWORD privileges_length(std::size_t count)
{
    // The count takes 4 bytes and each entry 12, so the 20 held privileges need 4 + 20 * 12 = 244
    // bytes, and an empty list 4.
    return static_cast<DWORD>(offsetof(TOKEN_PRIVILEGES, Privileges) + count * sizeof(LUID_AND_ATTRIBUTES));
}

void write_privilege(BYTE *list, std::size_t index, DWORD luid, DWORD attributes)
{
    // The length of a list of `index` entries is also the offset of entry `index`: entry 2 starts
    // at 4 + 2 * 12 = 28. memcpy makes no demand on the alignment of the caller's buffer.
    LUID_AND_ATTRIBUTES entry{{luid, 0}, attributes};
    std::memcpy(list + privileges_length(index), &entry, sizeof entry);
}

} // namespace

BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle)
{
    if (!TokenHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the pseudo-handle from GetCurrentProcess() is accepted; other process handles are
    // refused.
    if (ProcessHandle != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The rights are stored as asked and tested later by token_of on each use. The parameter hides
    // the class of the same name, which is why the class is written ::TokenHandle below.
    DWORD access = (DesiredAccess & MAXIMUM_ALLOWED) ? TOKEN_ALL_ACCESS : DesiredAccess;
    *TokenHandle = win32::insert_handle(std::make_shared<::TokenHandle>(access));
    return TRUE;
}

BOOL WINAPI LookupPrivilegeValueA(LPCSTR lpSystemName, LPCSTR lpName, PLUID lpLuid)
{
    if (!lpName || !lpLuid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the local system is known; a named one is as unreachable as a missing machine.
    if (lpSystemName && *lpSystemName) {
        SetLastError(ERROR_NO_SUCH_PRIVILEGE);
        return FALSE;
    }
    // The held privileges and known_names have no entry in common, so both must be searched and
    // the order does not affect the answer.
    for (const Privilege &privilege : privileges)
        if (same_name_without_case(privilege.name, lpName)) {
            *lpLuid = LUID{privilege.luid, 0};
            return TRUE;
        }
    for (const auto &[name, luid] : known_names)
        if (same_name_without_case(name, lpName)) {
            *lpLuid = LUID{luid, 0};
            return TRUE;
        }
    SetLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
}

BOOL WINAPI LookupPrivilegeNameA(LPCSTR lpSystemName, PLUID lpLuid, LPSTR lpName, LPDWORD cchName)
{
    if (!lpLuid || !cchName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Stays empty when neither list has the LUID, which is how a miss is recognised below. LUIDs
    // are unique across both lists, so no later match can replace an earlier one.
    std::string_view found;
    for (const Privilege &privilege : privileges)
        if (lpLuid->HighPart == 0 && privilege.luid == lpLuid->LowPart)
            found = privilege.name;
    for (const auto &[name, luid] : known_names)
        if (lpLuid->HighPart == 0 && luid == lpLuid->LowPart)
            found = name;
    if (found.empty() || (lpSystemName && *lpSystemName)) {
        SetLastError(ERROR_NO_SUCH_PRIVILEGE);
        return FALSE;
    }
    // The count includes the NUL when the buffer is too small but not on success.
    // "SeDebugPrivilege" has 16 characters: a count of 16 fails and becomes 17, while 17 succeeds
    // and becomes 16.
    if (!lpName || *cchName <= found.size()) {
        *cchName = static_cast<DWORD>(found.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpName, found.data(), found.size());
    lpName[found.size()] = '\0';
    *cchName = static_cast<DWORD>(found.size());
    return TRUE;
}

// The previous state lists each privilege this call changed with the attributes it had, so
// that handing it back restores the token exactly. A privilege the token does not hold is left
// out and makes the call answer ERROR_NOT_ALL_ASSIGNED, with success, as Windows does.
BOOL WINAPI AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges, PTOKEN_PRIVILEGES NewState,
                                  DWORD BufferLength, PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength)
{
    // Reporting the previous state reads the token, so it needs TOKEN_QUERY as well.
    DWORD needed = TOKEN_ADJUST_PRIVILEGES | (PreviousState ? TOKEN_QUERY : 0);
    if (!token_of(TokenHandle, needed))
        return FALSE;
    if (!DisableAllPrivileges && !NewState) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Held from the first read of the attributes to the last write, so the previous state matches
    // what this call replaces even when another thread adjusts the token.
    std::lock_guard guard(token_lock);
    // `attributes` is the new value; the old one stays in the table until the final loop.
    struct Change {
        Privilege *privilege;
        DWORD attributes;
    };
    // Changes are gathered first and applied last, so a failure on the way leaves the token
    // untouched.
    std::vector<Change> changes;
    bool all_assigned = true;
    if (DisableAllPrivileges) {
        // NewState is ignored here and may be null. Only the enabled bit is cleared.
        for (Privilege &privilege : privileges)
            changes.push_back({&privilege, privilege.attributes & ~DWORD{SE_PRIVILEGE_ENABLED}});
    } else {
        for (DWORD i = 0; i < NewState->PrivilegeCount; ++i) {
            const LUID_AND_ATTRIBUTES &asked = NewState->Privileges[i];
            Privilege *privilege = held(asked.Luid);
            // A removed privilege counts as not held, so removal cannot be undone by a later call.
            if (!privilege || (privilege->attributes & SE_PRIVILEGE_REMOVED)) {
                all_assigned = false;
                continue;
            }
            // Bits outside changeable_attributes are kept. For SeChangeNotifyPrivilege, enabled
            // and enabled by default (3), a request of 0 gives (3 & ~6) | 0 = 1: disabled, but
            // still marked as a default.
            DWORD attributes = (privilege->attributes & ~changeable_attributes) | (asked.Attributes & changeable_attributes);
            changes.push_back({privilege, attributes});
        }
    }
    // Requests that alter nothing are dropped, so they take no room in PreviousState. They were
    // still assigned and do not affect all_assigned.
    std::erase_if(changes, [](const Change &change) { return change.attributes == change.privilege->attributes; });
    if (PreviousState) {
        DWORD length = privileges_length(changes.size());
        if (ReturnLength)
            *ReturnLength = length;
        // The needed length is already in ReturnLength, and no privilege has been changed yet.
        if (BufferLength < length) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        auto *list = reinterpret_cast<BYTE *>(PreviousState);
        DWORD count = static_cast<DWORD>(changes.size());
        std::memcpy(list, &count, sizeof count);
        // Must run before the loop that applies the changes, since it reads the old attributes
        // from the table.
        for (std::size_t i = 0; i < changes.size(); ++i)
            write_privilege(list, i, changes[i].privilege->luid, changes[i].privilege->attributes);
    }
    for (const Change &change : changes)
        change.privilege->attributes = change.attributes;
    // Set on success too: the return value is TRUE either way, and only the last error tells
    // whether every privilege was assigned.
    SetLastError(all_assigned ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
    return TRUE;
}

BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength)
{
    if (!token_of(TokenHandle, TOKEN_QUERY))
        return FALSE;
    switch (TokenInformationClass) {
    case TokenUser:
    case TokenOwner: {
        // User and owner are the same SID; only the leading structure differs.
        auto sid = user_sid();
        DWORD head = TokenInformationClass == TokenUser ? sizeof(TOKEN_USER) : sizeof(TOKEN_OWNER);
        return answer(TokenInformation, TokenInformationLength, ReturnLength, head + static_cast<DWORD>(sid.size()),
                      [&](BYTE *into) {
                          // The SID goes right behind the structure, whose pointer refers into the
                          // caller's own buffer. The answer therefore needs no separate freeing,
                          // but copying the bytes elsewhere leaves the pointer aimed at the old
                          // buffer. With 64-bit pointers TokenUser takes 16 + 28 = 44 bytes.
                          std::memcpy(into + head, sid.data(), sid.size());
                          PSID where = into + head;
                          if (TokenInformationClass == TokenUser)
                              *reinterpret_cast<TOKEN_USER *>(into) = TOKEN_USER{{where, 0}};
                          else
                              *reinterpret_cast<TOKEN_OWNER *>(into) = TOKEN_OWNER{where};
                      });
    }
    case TokenPrivileges: {
        // Keeps an adjustment on another thread from showing up half applied in the list.
        std::lock_guard guard(token_lock);
        return answer(TokenInformation, TokenInformationLength, ReturnLength, privileges_length(privileges.size()),
                      [](BYTE *into) {
                          DWORD count = static_cast<DWORD>(privileges.size());
                          std::memcpy(into, &count, sizeof count);
                          for (std::size_t i = 0; i < privileges.size(); ++i)
                              write_privilege(into, i, privileges[i].luid, privileges[i].attributes);
                      });
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
