// Writes shell links, such as the mount and unmount shortcuts at the root of a prepared drive.
#pragma once

#include <afxstr.h>
#include <windows.h>

class CShortcut {
public:
    CShortcut() {}
    virtual ~CShortcut() {}

    void SetArguments(const CString &arguments) { m_arguments = arguments; }
    // The target "_this" stands for this program's own file; the folder should end with a backslash.
    BOOL CreateLink(const CString &target, const CString &linkName, const CString &folder,
                    const CString &description, const CString &iconPath, int iconIndex);

private:
    CString m_arguments;
};
