// Making an item deletable just before it is wiped, and putting back what was changed when it is
// kept after all.
#include "SecureDeleteEngine.h"

#include "SecureDeleteEngineSecurity.h"

BOOL CSecureDeleteEngine::PrepareItem(const CString &path, CPreparedItem &prepared)
{
    prepared.path = path;
    prepared.attributes = GetFileAttributesA(path);
    if (prepared.attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    if (VolumeKeepsSecurity()) {
        if (!SaveItemSecurity(path, prepared.security))
            return FALSE;
        // Set before the owner and the DACL change, so that a failure between the two still gives
        // both back.
        prepared.securityChanged = TRUE;
        if (!OpenItemToCurrentUser(path)) {
            RestoreItem(prepared);
            return FALSE;
        }
    }
    if (!(prepared.attributes & FILE_ATTRIBUTE_READONLY))
        return TRUE;
    DWORD writable = prepared.attributes & ~FILE_ATTRIBUTE_READONLY;
    prepared.attributesChanged = TRUE;
    // A read-only item with no other attribute leaves 0, hence FILE_ATTRIBUTE_NORMAL. The
    // attributes are read again because a call that reports success may still leave the bit set.
    if (!SetFileAttributesA(path, writable ? writable : FILE_ATTRIBUTE_NORMAL) ||
        (GetFileAttributesA(path) & FILE_ATTRIBUTE_READONLY)) {
        RestoreItem(prepared);
        return FALSE;
    }
    return TRUE;
}

void CSecureDeleteEngine::RestoreItem(const CPreparedItem &prepared)
{
    // Attributes go back first, while the current user still has full access; the restored DACL
    // may no longer allow the change.
    if (prepared.attributesChanged)
        SetFileAttributesA(prepared.path, prepared.attributes);
    if (prepared.securityChanged)
        RestoreItemSecurity(prepared.path, prepared.security);
}
