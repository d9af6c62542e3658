// Making an item deletable just before it is wiped, and putting back what was changed when it is
// kept after all.
#include "SecureDeleteEngine.h"

BOOL CSecureDeleteEngine::PrepareItem(const CString &path, CPreparedItem &prepared)
{
    prepared.path = path;
    prepared.attributes = GetFileAttributesA(path);
    if (prepared.attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    if (!(prepared.attributes & FILE_ATTRIBUTE_READONLY))
        return TRUE;
    DWORD writable = prepared.attributes & ~FILE_ATTRIBUTE_READONLY;
    if (!SetFileAttributesA(path, writable ? writable : FILE_ATTRIBUTE_NORMAL))
        return FALSE;
    prepared.attributesChanged = TRUE;
    return (GetFileAttributesA(path) & FILE_ATTRIBUTE_READONLY) == 0;
}

void CSecureDeleteEngine::RestoreItem(const CPreparedItem &prepared)
{
    if (prepared.attributesChanged)
        SetFileAttributesA(prepared.path, prepared.attributes);
}
