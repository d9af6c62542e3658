// Replaces the application password after the user has given the current one.
#pragma once

#include "engine/ActivityLog.h"
#include "engine/PasswordStore.h"

#include <afxwin.h>

class CChPsw : public CDialog {
public:
    CChPsw(CPasswordStore &passwords, CActivityLog &activityLog, CWnd *pParent = NULL);
    ~CChPsw() override;

    CString m_CurrentPassword;
    CString m_NewPassword;
    CString m_Confirm;
    CButton m_OkButton;
    CButton m_CancelButton;
    CString m_Hint;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnClickedOk();
    DECLARE_MESSAGE_MAP()

private:
    // Returns the string id of the first reason to refuse the typed values, or 0 when they may be
    // stored.
    UINT FirstRefusal();

    // Both are held by reference, so the store and the log must outlive the dialog.
    CPasswordStore &m_Passwords;
    CActivityLog &m_ActivityLog;
};
