/*
 * Caps a size in megabytes at 4095 on volumes whose file system name starts with FAT, such as
 * FAT32; exFAT is not capped.
 */
#include "app/DynType.h"

#define FAT_FILE_LIMIT_MB 4095

static BOOL IsFatVolume(const CString &root)
{
    char fileSystem[MAX_PATH] = {};
    if (!GetVolumeInformationA(root, NULL, 0, NULL, NULL, NULL, fileSystem, sizeof fileSystem))
        return FALSE;
    return strncmp(fileSystem, "FAT", 3) == 0;
}

UINT ContainerSizeLimitMB(const CString &root, UINT freeMB)
{
    if (freeMB > FAT_FILE_LIMIT_MB && IsFatVolume(root))
        return FAT_FILE_LIMIT_MB;
    return freeMB;
}
