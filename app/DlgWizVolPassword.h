// The wizard's password page: the new volume's password, typed twice.
#pragma once

#include <afxwin.h>
#include <afxprsht.h>

class CDlgWizVolPassword : public CPropertyPage {
    DECLARE_DYNAMIC(CDlgWizVolPassword)
public:
    CDlgWizVolPassword();
    ~CDlgWizVolPassword() override;

    CString m_strPassword;
    CString m_strConfirm;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    afx_msg HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void WipeEntries();
};

// The message that refuses `password` with `confirm`, or 0 when the pair is acceptable.
UINT VolumePasswordRefusal(const CString &password, const CString &confirm);
