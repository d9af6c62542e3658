// The wizard's parameters page: the size of the new volume, its cipher and its file system.
#pragma once

#include <afxwin.h>
#include <afxcombobox.h>
#include <afxprsht.h>

class CDlgWizEncryAlgo : public CPropertyPage {
    DECLARE_DYNAMIC(CDlgWizEncryAlgo)
public:
    CDlgWizEncryAlgo();

    CComboBox m_CipherList;
    UINT m_nSizeMB;
    CEdit m_SizeEdit;
    CComboBox m_FileSystemList;
    CString m_strDescription;
    CString m_strAvailable;
    UINT m_nLargestMB;
    CString m_strSize;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    afx_msg HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor);
    afx_msg void OnSelendokCipher();
    DECLARE_MESSAGE_MAP()

private:
    void ShowAvailableSpace(const CString &target);
    // The file system of the current item into the sheet; FALSE after the NTFS size refusal.
    BOOL TakeFileSystem();
};
