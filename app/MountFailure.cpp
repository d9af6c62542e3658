/*
 * Shows one fixed message box, IDS_PASSWORD_INVALID, without consulting the client.
 */
#include "app/MountFailure.h"

#include "app/resource.h"

#include <afxwin.h>

void ShowMountFailure(CDriverClient &)
{
    AfxMessageBox(IDS_PASSWORD_INVALID);
}
