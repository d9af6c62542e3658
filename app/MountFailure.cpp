#include "app/MountFailure.h"

#include "app/resource.h"
#include "common/VolDrvResults.h"

#include <afxwin.h>

// Only a volume whose header no key opened gets the password text; every other cause names
// itself, so that a user does not retype a right password for a volume in use.
UINT MountFailureText(int result)
{
    switch (result) {
    case VOLDRV_ERR_BAD_PASSWORD:
        return IDS_PASSWORD_INVALID;
    case VOLDRV_ERR_NO_MEMORY:
        return IDS_MOUNT_NO_MEMORY;
    case VOLDRV_ERR_NEWER_VERSION:
        return IDS_MOUNT_NEWER_VERSION;
    case VOLDRV_ERR_COMPRESSED:
        return IDS_MOUNT_COMPRESSED;
    case VOLDRV_ERR_TOO_SMALL:
        return IDS_MOUNT_TOO_SMALL;
    case VOLDRV_ERR_IN_USE:
        return IDS_MOUNT_IN_USE;
    case VOLDRV_ERR_BAD_DRIVE:
        return IDS_MOUNT_BAD_DRIVE;
    default:
        return IDS_MOUNT_FAILED;
    }
}

void ShowMountFailure(CDriverClient &client)
{
    AfxMessageBox(MountFailureText(client.GetLastMountResult()));
}
