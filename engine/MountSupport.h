// What mount and unmount share: the one form of a drive root the root-taking calls want, and
// the option that labels mounted drives.
#pragma once

#include <afxstr.h>

// Callers name a drive as "X:" or "X:\"; this gives "X:\".
CString DriveRootWithBackslash(LPCSTR drive);
BOOL CustomDriveLabelEnabled();
