// The program's data files live in the Windows system directory.
#pragma once

#include <afx.h>

CString GetSystemFilePath(LPCSTR fileName);
