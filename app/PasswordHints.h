// The hints of the program's own passwords, kept beside its other settings under HKCU.
#pragma once

#include <afx.h>

// The application password's hint in PASSWORD_MODE_APPLICATION, the activity log's otherwise.
CString ReadPasswordHint(int mode);
BOOL WritePasswordHint(int mode, const CString &hint);
