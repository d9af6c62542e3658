// The framework's common dialogs: CFileDialog over GetOpenFileNameA and GetSaveFileNameA.
#pragma once

#include <commdlg.h>

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // The filter's pairs are parted by '|' and end with "||": "QV Files(*.qvd)|*.qvd||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd *pParentWnd = nullptr);

    // IDOK with a name chosen, IDCANCEL otherwise (CommDlgExtendedError tells a failure from a
    // cancel).
    INT_PTR DoModal() override;
    // "F:\Docs\Vault.qvd", "Vault.qvd", "qvd", "Vault".
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

    OPENFILENAMEA m_ofn{};

protected:
    BOOL m_bOpenFileDialog;
    CString m_strFilter;   // the filter with its '|' turned into NULs
    char m_szFileName[MAX_PATH] = "";
    char m_szFileTitle[MAX_PATH] = "";
};
