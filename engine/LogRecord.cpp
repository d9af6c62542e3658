/*
 * Builds activity log lines from a local timestamp and a string-table text.
 */
#include "engine/LogRecord.h"

#include <windows.h>

CString FormatLogTimeStamp(const SYSTEMTIME &time)
{
    CString stamp;
    // Numbers are not padded: [2024-3-7 9:5:2].
    stamp.Format("[%d-%d-%d %d:%d:%d]", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
    return stamp;
}

CString FormatLogRecord(UINT stringId, LPCSTR volumePath)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString format;
    format.LoadString(stringId);
    // Replaced, not formatted, so percent signs in a path stay harmless.
    format.Replace("%s", volumePath ? volumePath : "");
    return FormatLogTimeStamp(now) + " " + format;
}
