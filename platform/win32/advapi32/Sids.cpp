// Security identifiers: made, measured, compared and copied.
#include "base/SecurityDescriptor.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// Eight bytes: the revision, the count and the six authority bytes. The sub-authorities follow.
constexpr std::size_t sid_header_length = offsetof(SID, SubAuthority);

// A caller's identifier is trusted for its header, as Windows trusts it.
std::optional<std::size_t> checked_length(PSID sid)
{
    // The longest SID allowed has 15 sub-authorities, so the limit is 8 + 15 * 4 = 68 bytes.
    return platform::security::sid_length(sid, sid_header_length + SID_MAX_SUB_AUTHORITIES * sizeof(DWORD));
}

} // namespace

BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                                     DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                                     DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                                     DWORD nSubAuthority6, DWORD nSubAuthority7, PSID *pSid)
{
    // The signature has room for eight sub-authorities, fewer than the 15 a SID may hold.
    constexpr BYTE most_given = 8;
    if (!pIdentifierAuthority || !pSid || nSubAuthorityCount > most_given) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD given[most_given] = {nSubAuthority0, nSubAuthority1, nSubAuthority2, nSubAuthority3,
                                     nSubAuthority4, nSubAuthority5, nSubAuthority6, nSubAuthority7};
    std::size_t length = sid_header_length + nSubAuthorityCount * sizeof(DWORD);
    // sizeof(SID) already counts one sub-authority. A count of 0 needs 8 bytes but gets 12, so
    // writing through SID never leaves the block; a count of 2 gets 16.
    auto *sid = static_cast<SID *>(std::calloc(1, std::max(length, sizeof(SID))));
    if (!sid) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    sid->Revision = SID_REVISION;
    sid->SubAuthorityCount = nSubAuthorityCount;
    sid->IdentifierAuthority = *pIdentifierAuthority;
    // SubAuthority is declared with one element, so the values are copied by byte offset and not
    // by index.
    std::memcpy(reinterpret_cast<BYTE *>(sid) + sid_header_length, given, nSubAuthorityCount * sizeof(DWORD));
    *pSid = sid;
    return TRUE;
}

PVOID WINAPI FreeSid(PSID pSid)
{
    // Pairs with the calloc in AllocateAndInitializeSid, so only SIDs made there may be passed.
    // Null does nothing.
    std::free(pSid);
    return nullptr;
}

BOOL WINAPI IsValidSid(PSID pSid)
{
    return checked_length(pSid).has_value();
}

DWORD WINAPI GetLengthSid(PSID pSid)
{
    auto length = checked_length(pSid);
    // An invalid SID measures 0.
    return length ? static_cast<DWORD>(*length) : 0;
}

BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2)
{
    auto first = checked_length(pSid1);
    auto second = checked_length(pSid2);
    // Cleared so that FALSE can be read: with ERROR_SUCCESS the SIDs differ, with
    // ERROR_INVALID_SID one could not be compared.
    SetLastError(ERROR_SUCCESS);
    if (!first || !second) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    // Equal lengths are required first, which keeps memcmp inside the shorter SID.
    return *first == *second && std::memcmp(pSid1, pSid2, *first) == 0;
}

BOOL WINAPI CopySid(DWORD nDestinationSidLength, PSID pDestinationSid, PSID pSourceSid)
{
    auto length = checked_length(pSourceSid);
    if (!length) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    // The whole SID fits or nothing is written.
    if (!pDestinationSid || nDestinationSidLength < *length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(pDestinationSid, pSourceSid, *length);
    return TRUE;
}
