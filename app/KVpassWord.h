// Asks for a password the program knows, the application's or the activity log's, with three
// tries and the stored hint on request.
#pragma once

#include <afxwin.h>

#define PASSWORD_TRIES 3

class CKVpassWord : public CDialog {
public:
    explicit CKVpassWord(CWnd *pParent = NULL);
    ~CKVpassWord() override;

    CString m_Typed;
    CString m_Hint;
    int m_Tries;
    CString m_Expected;
    int m_Mode; // PASSWORD_MODE_APPLICATION or PASSWORD_MODE_ACTIVITY_LOG
    BOOL m_Result;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnClickedOk();
    afx_msg void OnClickedHint();
    DECLARE_MESSAGE_MAP()
};

// TRUE when the user typed the expected password within the tries.
BOOL VerifyPassword(const CString &expected, int mode);
