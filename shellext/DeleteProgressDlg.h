// The window of one running deletion: the status line, the bar over the bytes, the elapsed time,
// and Cancel, which holds the worker while it asks and stops it on Yes. The worker reaches the
// window only through posted messages; the window ends and frees itself when the run is over.
#pragma once

#include "SecureDeleteEngine.h"
#include "SecureDeleteEngineProgress.h"

#include <afxcmn.h>
#include <afxdialog.h>

#include <deque>
#include <mutex>

class CDeleteProgressDlg : public CDialog, public CDeleteProgress {
public:
    CDeleteProgressDlg(CWnd *pParent, CSecureDeleteEngine *pEngine, const CString &strTitle);
    ~CDeleteProgressDlg() override;

    // Makes the window from template 202, hidden until the range is set.
    BOOL CreateHidden();

    // CDeleteProgress: SetRange on the shell's thread, the rest from the worker.
    void SetRange(ULONGLONG totalBytes) override;
    void Step(DWORD bytes) override;
    void SetStatus(const CString &text) override;
    void SetCountText(const CString &text) override;
    void DisableCancel() override;
    void ShowMessage(const CString &text, const CString &caption, UINT icon) override;
    void Finish() override;

    // The bar's arithmetic, on the shell's thread.
    void AdvanceBy(DWORD bytes);
    static CString FormatElapsed(LONGLONG seconds);

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void PostNcDestroy() override;

    afx_msg LRESULT OnProgressStep(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgressTexts(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgressCancelOff(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgressMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnProgressFinished(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void PostToWindow(UINT message, WPARAM wParam = 0);
    void ShowQueuedMessages();
    void CloseAfterRun();

    CProgressCtrl m_progress;
    CSecureDeleteEngine *m_pEngine;
    DWORD m_dwRemainder = 0;
    const DWORD m_dwUnit = 1024;
    CString m_strTitle;

    // The worker's latest texts, taken by the window when it is told they changed.
    std::mutex m_textLock;
    CString m_strStatus;
    CString m_strCount;
    struct QueuedMessage {
        CString text;
        CString caption;
        UINT icon;
    };
    std::deque<QueuedMessage> m_messages;

    // A box of ours is open (Cancel's question or one of the worker's); what comes meanwhile waits.
    BOOL m_bAsking = FALSE;
    BOOL m_bFinishedWhileAsking = FALSE;
};
