#include "app/DlgViewLog.h"

#include "app/resource.h"

BEGIN_MESSAGE_MAP(CDlgViewLog, CDialog)
ON_BN_CLICKED(IDOK, OnClickedClearLog)
END_MESSAGE_MAP()

CDlgViewLog::CDlgViewLog(CActivityLog &log, CWnd *pParent) : CDialog(IDD_VIEW_LOG, pParent), m_Log(log) {}

void CDlgViewLog::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LOG_TEXT, m_Text);
    DDX_Control(pDX, IDC_LOG_TEXT, m_TextEdit);
}

// The dialog stays open after clearing, so that the user sees the log is now empty.
void CDlgViewLog::OnClickedClearLog()
{
    if (AfxMessageBox(IDS_CONFIRM_DELETE_LOG, MB_OKCANCEL) != IDOK)
        return;
    m_Log.Clear();
    m_Text.Empty();
    UpdateData(FALSE);
}

void ShowActivityLogViewer(CActivityLog &log, const CString &text)
{
    CDlgViewLog viewer(log);
    viewer.m_Text = text;
    viewer.DoModal();
}
