/*
 * Shows message boxes titled with the application's name. AfxGetAppName prefers the name held by
 * the application object and otherwise derives one from the executable's path.
 */
#include "afxwin.h"

#include <string>

namespace {

std::string module_base_name()
{
    char path[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length < MAX_PATH ? length : MAX_PATH);
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // Takes off the path and the last extension, so C:\apps\demo.exe gives demo. A dot in first
    // place is kept, as cutting there would leave nothing.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

} // namespace

LPCTSTR AfxGetAppName()
{
    if (CWinApp *app = AfxGetApp(); app && app->m_pszAppName)
        return app->m_pszAppName;
    // Worked out once, at first need, and kept, so the returned pointer stays valid.
    static const std::string name = module_base_name();
    return name.c_str();
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    return MessageBoxA(nullptr, lpszText, AfxGetAppName(), nType);
}
