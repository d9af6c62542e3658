// The program's settings under HKCU Software\Korvana and its Option key, as the main window and
// the start-up read them.
#pragma once

#include <afx.h>

// An option flag; a missing value reads 0.
BYTE ReadOption(LPCTSTR name);
// A flag under Software\Korvana itself (PasswdCheck, showStatus, KVRuning, LangId).
BYTE ReadProgramFlag(LPCTSTR name);
void WriteProgramFlag(LPCTSTR name, DWORD value);

// The idle time after which everything is unmounted: UnmountTime minutes when it is a number
// from 1 to 49, the Options dialog's range, and 5 minutes otherwise (missing, empty, 0 or text).
DWORD IdleUnmountLimit();
