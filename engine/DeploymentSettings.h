// Pass phrases of the program's data files. They are deployment settings, not secrets of the
// source: a machine whose files were written under other values names those values under HKLM
// SOFTWARE\Korvana; a missing value means the shipped default. They are never shown or logged.
#pragma once

#include <afx.h>

CString GetDataFilePassPhrase();
CString GetLogDefaultPassPhrase();
