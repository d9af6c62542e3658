// Records of the activity log: the local time as "[y-m-d h:m:s]", a blank and a text of the
// string table. No record carries a password.
#pragma once

#include <afx.h>

CString FormatLogTimeStamp(const SYSTEMTIME &time);
// The string's "%s", when it has one, stands for the volume path.
CString FormatLogRecord(UINT stringId, LPCSTR volumePath);
