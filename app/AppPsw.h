// Sets up a password that does not exist yet: the application password, or in the second mode
// the activity log's, each with its hint.
#pragma once

#include "engine/PasswordStore.h"

#include <afxwin.h>

class CAppPsw : public CDialog {
public:
    explicit CAppPsw(CPasswordStore &passwords, CWnd *pParent = NULL);
    ~CAppPsw() override;

    CString m_Password;
    CString m_Confirm;
    CButton m_OkButton;
    CButton m_CancelButton;
    CString m_Hint;
    int m_Mode;         // PASSWORD_MODE_APPLICATION or PASSWORD_MODE_ACTIVITY_LOG
    BOOL m_PasswordSet; // OK stored a password

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnClickedOk();
    afx_msg void OnClickedCancel();
    DECLARE_MESSAGE_MAP()

private:
    UINT FirstRefusal() const;
    BOOL StorePassword();

    CPasswordStore &m_Passwords;
};
