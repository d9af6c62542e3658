/*
 * Finds the program registered for http links and starts it on a page, or hands the target to the
 * shell. The registered command line is read from the registry, cut down to its program by
 * ProgramOfCommandLine and kept in m_BrowserPath. An empty result is not remembered, so the next
 * call reads the registry again.
 */
#include "app/BrowserLauncher.h"

#include <shellapi.h>
#include <windows.h>

#include <vector>

static const char HttpCommandKey[] = "http\\shell\\open\\command";

static CString ReadHttpCommand()
{
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, HttpCommandKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    DWORD size = 0;
    CString command;
    if (RegQueryValueExA(key, NULL, NULL, NULL, NULL, &size) == ERROR_SUCCESS && size > 0) {
        // Registry text may come without its terminator; the extra zero byte ends it in any case.
        std::vector<char> text(size + 1, '\0');
        if (RegQueryValueExA(key, NULL, NULL, NULL, reinterpret_cast<BYTE *>(text.data()), &size) == ERROR_SUCCESS)
            command = text.data();
    }
    RegCloseKey(key);
    return command;
}

static BOOL IsExistingFile(const CString &path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

CString ProgramOfCommandLine(const CString &command)
{
    CString text = command;
    text.TrimLeft();
    if (text.Left(1) == "\"") {
        int closing = text.Find('"', 1);
        return closing < 0 ? text.Mid(1) : text.Mid(1, closing - 1);
    }
    // For C:\Program Files\Web\web.exe -u the first try is C:\Program; if that is no file, the
    // next blank gives C:\Program Files\Web\web.exe.
    for (int blank = text.Find(' '); blank >= 0; blank = text.Find(' ', blank + 1)) {
        if (IsExistingFile(text.Left(blank)))
            return text.Left(blank);
    }
    if (IsExistingFile(text))
        return text;
    int blank = text.Find(' ');
    return blank < 0 ? text : text.Left(blank);
}

CString BrowserLauncher::GetBrowserPath()
{
    if (m_BrowserPath.IsEmpty()) {
        CString command = ReadHttpCommand();
        if (!command.IsEmpty())
            m_BrowserPath = ProgramOfCommandLine(command);
    }
    return m_BrowserPath;
}

void BrowserLauncher::Open(const CString &url, BOOL useBrowser)
{
    if (useBrowser)
        ShellExecuteA(NULL, NULL, GetBrowserPath(), url, NULL, SW_SHOWNORMAL);
    else
        ShellExecuteA(NULL, NULL, url, NULL, NULL, SW_SHOWNORMAL);
}
