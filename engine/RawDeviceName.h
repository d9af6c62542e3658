// A temporary DOS device name "xyz%d" for a kernel device path, so that user mode can open the
// device as "\\.\xyz%d". The name is removed again when the object goes, on every path.
#pragma once

#include <afxstr.h>
#include <windows.h>

class CRawDeviceName {
public:
    explicit CRawDeviceName(LPCSTR devicePath);
    ~CRawDeviceName();
    CRawDeviceName(const CRawDeviceName &) = delete;
    CRawDeviceName &operator=(const CRawDeviceName &) = delete;

    BOOL IsDefined() const { return m_Defined; }
    // "\\.\" and the name, for CreateFileA.
    CString OpenPath() const;

private:
    CString m_Name;
    CString m_Target;
    BOOL m_Defined;
};
