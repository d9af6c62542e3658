// Ownership and access for the one item about to be wiped: the current user becomes its owner and
// the only one allowed in, for as long as it takes to delete it; the security it had before is
// kept so that an item that stays is given it back.
#include "SecureDeleteEngineSecurity.h"

#include <vector>

namespace {

constexpr SECURITY_INFORMATION OwnerAndDacl = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// A privilege of the process token enabled for as long as the object lives; the token's previous
// state is put back exactly, so a privilege that was enabled before stays enabled.
class CEnabledPrivilege {
public:
    explicit CEnabledPrivilege(LPCSTR name)
    {
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &m_token))
            return;
        TOKEN_PRIVILEGES wanted{};
        wanted.PrivilegeCount = 1;
        wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (!LookupPrivilegeValueA(nullptr, name, &wanted.Privileges[0].Luid))
            return;
        DWORD previousBytes = 0;
        // ERROR_NOT_ALL_ASSIGNED comes with a TRUE result: the token lacks the privilege.
        m_adjusted = AdjustTokenPrivileges(m_token, FALSE, &wanted, sizeof m_previous, &m_previous, &previousBytes) &&
                     GetLastError() != ERROR_NOT_ALL_ASSIGNED;
    }
    ~CEnabledPrivilege()
    {
        if (m_adjusted)
            AdjustTokenPrivileges(m_token, FALSE, &m_previous, 0, nullptr, nullptr);
        if (m_token)
            CloseHandle(m_token);
    }
    CEnabledPrivilege(const CEnabledPrivilege &) = delete;
    CEnabledPrivilege &operator=(const CEnabledPrivilege &) = delete;

    BOOL Enabled() const { return m_adjusted; }
    HANDLE Token() const { return m_token; }

private:
    HANDLE m_token = nullptr;
    TOKEN_PRIVILEGES m_previous{};
    BOOL m_adjusted = FALSE;
};

// The token user's SID, copied out of the token's record.
BOOL CurrentUserSid(HANDLE token, std::vector<BYTE> &sid)
{
    DWORD needed = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
    std::vector<BYTE> record(needed ? needed : sizeof(TOKEN_USER));
    if (!GetTokenInformation(token, TokenUser, record.data(), static_cast<DWORD>(record.size()), &needed))
        return FALSE;
    PSID user = reinterpret_cast<TOKEN_USER *>(record.data())->User.Sid;
    if (!IsValidSid(user))
        return FALSE;
    sid.assign(static_cast<BYTE *>(user), static_cast<BYTE *>(user) + GetLengthSid(user));
    return TRUE;
}

BOOL ReadSecurity(LPCSTR path, std::vector<BYTE> &security)
{
    DWORD needed = 0;
    GetFileSecurityA(path, OwnerAndDacl, nullptr, 0, &needed);
    if (!needed)
        return FALSE;
    security.resize(needed);
    return GetFileSecurityA(path, OwnerAndDacl, security.data(), needed, &needed);
}

BOOL TakeOwnership(LPCSTR path, PSID user)
{
    CEnabledPrivilege takeOwnership(SE_TAKE_OWNERSHIP_NAME);
    SECURITY_DESCRIPTOR descriptor{};
    return InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorOwner(&descriptor, user, FALSE) &&
           SetFileSecurityA(path, OWNER_SECURITY_INFORMATION, &descriptor);
}

// A DACL of one entry: the current user, all access, nothing inherited.
BOOL GrantUserAccess(LPCSTR path, PSID user, DWORD access)
{
    DWORD aclBytes = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(user);
    std::vector<BYTE> aclBuffer(aclBytes);
    PACL acl = reinterpret_cast<PACL>(aclBuffer.data());
    SECURITY_DESCRIPTOR descriptor{};
    return InitializeAcl(acl, aclBytes, ACL_REVISION) && AddAccessAllowedAce(acl, ACL_REVISION, access, user) &&
           InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
           SetFileSecurityA(path, DACL_SECURITY_INFORMATION, &descriptor);
}

} // namespace

BOOL SaveItemSecurity(LPCSTR path, std::vector<BYTE> &saved)
{
    return ReadSecurity(path, saved);
}

BOOL OpenItemToCurrentUser(LPCSTR path)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return FALSE;
    std::vector<BYTE> sid;
    BOOL known = CurrentUserSid(token, sid);
    CloseHandle(token);
    return known && TakeOwnership(path, sid.data()) && GrantUserAccess(path, sid.data(), GENERIC_ALL);
}

BOOL RestoreItemSecurity(LPCSTR path, const std::vector<BYTE> &saved)
{
    // Giving an item back to another owner is a restore, which takes its own privilege.
    CEnabledPrivilege restore(SE_RESTORE_NAME);
    return SetFileSecurityA(path, OwnerAndDacl, const_cast<BYTE *>(saved.data()));
}
