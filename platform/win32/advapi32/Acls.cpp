// Access lists: laid out, checked, added to and read entry by entry.
#include "base/SecurityDescriptor.h"

#include <windows.h>

#include <cstring>

namespace {

// The SID follows the 4-byte header and the 4-byte access mask, so it starts at byte 8.
constexpr std::size_t sid_offset = offsetof(ACCESS_ALLOWED_ACE, SidStart);

bool valid_revision(DWORD revision)
{
    return revision >= ACL_REVISION && revision <= ACL_REVISION_DS;
}

// The caller's list, trusted for its header as Windows trusts it, and checked within it.
bool well_formed(PACL acl)
{
    return acl && platform::security::acl_length(acl, acl->AclSize).has_value();
}

// Steps over AceCount entries by their own sizes and returns where the next one would go. The
// sizes are followed unchecked, so the list must have passed well_formed first.
BYTE *end_of_entries(PACL acl)
{
    auto *at = reinterpret_cast<BYTE *>(acl) + sizeof(ACL);
    for (WORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER header;
        std::memcpy(&header, at, sizeof header);
        at += header.AceSize;
    }
    return at;
}

} // namespace

BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision)
{
    // AclSize is a 16-bit field. The largest length, 65535, is accepted and rounds down to 65532.
    constexpr DWORD largest_acl = 0xFFFF;
    if (!pAcl || nAclLength < sizeof(ACL) || nAclLength > largest_acl || !valid_revision(dwAclRevision)) {
        // A length too short for the header decides the error, even when the list is null or the
        // revision is bad as well.
        SetLastError(nAclLength < sizeof(ACL) ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An ACL's size is whole DWORDs; the odd bytes at the end of the caller's room stay unused.
    *pAcl = ACL{static_cast<BYTE>(dwAclRevision), 0, static_cast<WORD>(nAclLength & ~3u), 0, 0};
    return TRUE;
}

BOOL WINAPI IsValidAcl(PACL pAcl)
{
    return well_formed(pAcl);
}

BOOL WINAPI AddAccessAllowedAceEx(PACL pAcl, DWORD dwAceRevision, DWORD AceFlags, DWORD AccessMask, PSID pSid)
{
    if (!well_formed(pAcl)) {
        SetLastError(ERROR_INVALID_ACL);
        return FALSE;
    }
    DWORD sid_length = GetLengthSid(pSid);
    if (!sid_length) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    if (!valid_revision(dwAceRevision) || (AceFlags & ~VALID_INHERIT_FLAGS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BYTE *end = end_of_entries(pAcl);
    // A SID with one subauthority takes 12 bytes, so its entry takes 8 + 12 = 20. A list of 28
    // bytes holds its 8-byte header and exactly one such entry.
    std::size_t ace_length = sid_offset + sid_length;
    std::size_t used = static_cast<std::size_t>(end - reinterpret_cast<BYTE *>(pAcl));
    // Tested before anything is written, so a refused entry leaves the list as it was.
    if (used + ace_length > pAcl->AclSize) {
        SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
        return FALSE;
    }
    // The length fits a WORD, because the entry was just found to fit within AclSize, itself a
    // WORD.
    ACE_HEADER header{ACCESS_ALLOWED_ACE_TYPE, static_cast<BYTE>(AceFlags), static_cast<WORD>(ace_length)};
    std::memcpy(end, &header, sizeof header);
    std::memcpy(end + offsetof(ACCESS_ALLOWED_ACE, Mask), &AccessMask, sizeof AccessMask);
    std::memcpy(end + sid_offset, pSid, sid_length);
    ++pAcl->AceCount;
    // A list takes the revision of the newest entry it holds.
    pAcl->AclRevision = std::max<BYTE>(pAcl->AclRevision, static_cast<BYTE>(dwAceRevision));
    return TRUE;
}

// Passing 0 for the flags adds an entry that child objects do not inherit.
BOOL WINAPI AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid)
{
    return AddAccessAllowedAceEx(pAcl, dwAceRevision, 0, AccessMask, pSid);
}

BOOL WINAPI GetAce(PACL pAcl, DWORD dwAceIndex, LPVOID *pAce)
{
    if (!well_formed(pAcl) || !pAce || dwAceIndex >= pAcl->AceCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto *at = reinterpret_cast<BYTE *>(pAcl) + sizeof(ACL);
    // Entries differ in size, so the one at an index is found only by stepping over those before
    // it. The caller receives a pointer into its own list, not a copy.
    for (DWORD i = 0; i < dwAceIndex; ++i) {
        ACE_HEADER header;
        std::memcpy(&header, at, sizeof header);
        at += header.AceSize;
    }
    *pAce = at;
    return TRUE;
}
