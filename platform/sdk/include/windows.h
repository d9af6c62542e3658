// The user-mode API of the machine, by the names the programs use.
#pragma once

#include "windef.h"
#include "winnt.h"
#include "winerror.h"
#include "winbase.h"
#include "winnls.h"
#include "winreg.h"
#include "winioctl.h"
#include "winsvc.h"
#include "wingdi.h"
#include "winuser.h"
#include "wincrypt.h"
#include "shellapi.h"
#include "commdlg.h"
