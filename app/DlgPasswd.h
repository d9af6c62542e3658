// Asks for a volume's password before a mount; the mount judges it.
#pragma once

#include "engine/DriverClient.h"

#include <afxwin.h>

// What the user chose.
#define VOLUME_PROMPT_CANCEL 0
#define VOLUME_PROMPT_SKIP 1
#define VOLUME_PROMPT_OK 2

// The mount request carries at most this many bytes of password.
#define VOLUME_PASSWORD_MAX_BYTES (VOLDRV_PASSWORD_BYTES - 1)

class CDlgPasswd : public CDialog {
public:
    explicit CDlgPasswd(CWnd *pParent = NULL);
    ~CDlgPasswd() override;

    CString m_Password;
    BOOL m_SkipDisabled;
    CString m_Prompt;
    CButton m_OkButton;
    CButton m_CancelButton;
    int m_Result;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnClickedOk();
    afx_msg void OnClickedCancel();
    afx_msg void OnClickedSkip();
    DECLARE_MESSAGE_MAP()
};

// Words the prompt after the volume at `path` and runs it; `path` then holds what was typed
// (empty after Cancel). VOLUME_PROMPT_OK, VOLUME_PROMPT_SKIP or VOLUME_PROMPT_CANCEL.
int PromptVolumePassword(CString &path, BOOL skipDisabled, BOOL plainPrompt, CDriverClient &driverClient);
