// The program's options under HKCU Software\Korvana\Option: read when the dialog opens, written
// when it closes with OK, with the effects the main window shows at once.
#pragma once

#include "engine/ActivityLog.h"
#include "engine/PasswordStore.h"

#include <afxcmn.h>
#include <afxwin.h>

class CMainFrame;

// The idle minutes the dialog accepts and its spin offers.
#define IDLE_MINUTES_LOWEST 1
#define IDLE_MINUTES_HIGHEST 49

class CDlgoption : public CDialog {
public:
    // The frame takes the tray icon and the idle timer; without one only the values are stored.
    CDlgoption(CActivityLog &log, CPasswordStore &passwords, CMainFrame *frame, CWnd *pParent = NULL);

    BOOL m_UnmountAtLogoff;
    BOOL m_UnmountAtClose;
    CButton m_OkButton;
    CButton m_CancelButton;
    CButton m_AutoSaveDisable;
    CButton m_AutoSaveEnable;
    BOOL m_PermitOnlyRegistered;
    BOOL m_UnmountWhenIdle;
    CString m_IdleMinutes;
    CSpinButtonCtrl m_IdleSpin;
    BOOL m_ActivityLog;
    BOOL m_LogPasswordSetUp;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnClickedKorvanaIcon();
    afx_msg void OnClickedSystemIcon();
    afx_msg void OnClickedActivityLog();
    afx_msg void OnClickedPermitRegistered();
    afx_msg void OnClickedHelp();
    DECLARE_MESSAGE_MAP()

private:
    void ShowStoredChoices();
    void ShowStoredMinutes();
    void WriteChoices();
    void ApplyIdleUnmount();
    void TurnActivityLogOn();
    void TurnActivityLogOff();
    BOOL IsChecked(int id) const;
    void Select(int chosen, int other, BOOL chooseFirst);

    CActivityLog &m_Log;
    CPasswordStore &m_Passwords;
    CMainFrame *m_Frame;
};

// The minutes typed, when they are a whole number the idle unmount accepts.
BOOL ParseIdleMinutes(const CString &text, int *minutes);
