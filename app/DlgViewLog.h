// Shows the activity log's records and lets the user clear them.
#pragma once

#include "engine/ActivityLog.h"

#include <afxwin.h>

class CDlgViewLog : public CDialog {
public:
    explicit CDlgViewLog(CActivityLog &log, CWnd *pParent = NULL);

    CString m_Text;
    CEdit m_TextEdit;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    afx_msg void OnClickedClearLog();
    DECLARE_MESSAGE_MAP()

private:
    CActivityLog &m_Log;
};

// Runs the viewer over the text the log gave, as the engine's user-interface hook does.
void ShowActivityLogViewer(CActivityLog &log, const CString &text);
