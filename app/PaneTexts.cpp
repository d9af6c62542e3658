/*
 * Shortens paths and sizes for the panes and recovers drive roots from texts the panes show.
 */
#include "app/PaneTexts.h"

#include "engine/DriverClient.h"

#include <shlwapi.h>

static const char DevicePrefix[] = "\\Device\\";

BOOL IsDevicePath(const CString &path)
{
    // The comparison is case-sensitive; the 1 taken off is the terminator.
    return path.Left(static_cast<int>(sizeof DevicePrefix - 1)) == DevicePrefix;
}

CString CompactedPanePath(const CString &path)
{
    if (path.GetLength() <= PANE_PATH_WIDTH)
        return path;
    // A path of 30 characters is returned whole, while one of 31 is cut to at most 29 and the
    // terminator.
    char shown[PANE_PATH_WIDTH + 1] = "";
    if (!PathCompactPathExA(shown, path, PANE_PATH_WIDTH, 0))
        return path;
    return shown;
}

CString SearchSizeText(ULONGLONG size)
{
    CString text = FormatSizeText(size);
    int dot = text.Find('.');
    if (dot < 0)
        return text;
    return text.Left(dot) + text.Right(2);
}

CString DriveInParentheses(const CString &text)
{
    int open = text.Find('(');
    if (open <= 0 || text.GetLength() < open + 4)
        return CString();
    // "Disk (E:)" yields "E:)" and then "E:\", and "Disk(E:\)" yields "E:\" directly.
    CString root = text.Mid(open + 1, 3);
    root.Replace(')', '\\');
    return root;
}

CString DriveBeforeColon(const CString &text)
{
    // A colon at index 0 has no letter before it and gives an empty root.
    int colon = text.Find(':');
    if (colon <= 0)
        return CString();
    CString root;
    root.Format("%c:\\", text[colon - 1]);
    return root;
}
