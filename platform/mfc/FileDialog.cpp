/*
 * Wraps the system's open and save dialogs. The constructor fills one m_ofn structure, DoModal
 * hands it to the dialog chosen by m_bOpenFileDialog, and the dialog writes its answer back into
 * the same structure and buffers. The name getters read that answer, so they belong after a
 * DoModal that returned IDOK.
 */
#include <afxwin.h>

#include <cstring>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd *pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog)
{
    m_pParentWnd = pParentWnd;
    if (lpszFileName != nullptr) {
        std::strncpy(m_szFileName, lpszFileName, sizeof m_szFileName - 1);
    }
    if (lpszFilter != nullptr) {
        m_strFilter = lpszFilter;
        // The dialog expects null-separated pairs: Text|*.txt|| becomes Text, null, *.txt, null,
        // null.
        m_strFilter.Replace('|', '\0');
    }
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    // Only the pointer is kept here, so the string must live until DoModal is done.
    m_ofn.lpstrDefExt = lpszDefExt;
    m_ofn.lpstrFilter = lpszFilter != nullptr ? static_cast<LPCTSTR>(m_strFilter) : nullptr;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
}

INT_PTR CFileDialog::DoModal()
{
    // The owner is the parent asked for, else the program's main window.
    CWnd *owner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
    m_ofn.hwndOwner = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    BOOL chosen = m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
    return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    return m_ofn.lpstrFile;
}

CString CFileDialog::GetFileName() const
{
    return m_ofn.lpstrFile + m_ofn.nFileOffset;
}

CString CFileDialog::GetFileExt() const
{
    std::size_t length = std::strlen(m_ofn.lpstrFile);
    // An offset of 0 or one at the terminator means no extension.
    return m_ofn.nFileExtension == 0 || m_ofn.nFileExtension >= length ? CString() : CString(m_ofn.lpstrFile + m_ofn.nFileExtension);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // Only the last dot cuts: a.tar.gz gives a.tar.
    return dot < 0 ? name : name.Left(dot);
}
