// The wizard's last page: the choices made, and Start, which prepares the drive and runs the
// creation on a worker that reports its progress by posting to this page.
#pragma once

#include "app/WizardServices.h"

#include <afxwin.h>
#include <afxmsctls.h>
#include <afxprsht.h>

#include <atomic>
#include <cstdint>

class CDriverClient;

class CDlgWizVolFormat : public CPropertyPage {
    DECLARE_DYNAMIC(CDlgWizVolFormat)
public:
    CDlgWizVolFormat();
    ~CDlgWizVolFormat() override;

    CString m_strKind;
    CString m_strVolume;
    CWinThread *m_pWorker;
    BOOL m_bQuick;
    CString m_strPassword;
    BOOL m_bIsFile;
    uint64_t m_nSize;
    BOOL m_bCreated;
    UINT m_nFileSystem;
    CProgressCtrl m_Progress;
    int m_nSizeMB;
    CString m_strCipherText;
    CString m_strFileSystemText;
    CString m_strCreationPath;
    CString m_strCipher;
    BOOL m_bDynamicDetection;
    BOOL m_bMounted;
    CString m_strSummary;
    CString m_strShortVolume;
    CString m_strMountedRoot;
    // What the worker uses of the engine, copied from the sheet at Start: the worker never
    // reads the sheet.
    CWizardServices m_Services;

    BOOL StartCreation();
    static UINT VolumeCreationThread(LPVOID page);
    BOOL RunCreateVolume();
    BOOL MountCreatedVolume();
    void StopCreationThread();

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;
    BOOL OnWizardFinish() override;
    afx_msg HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void RunCreation();
    void OnCreationDone();
    void ShowSpeed(WPARAM kilobytesPerSecond);
    void ShowTimeLeft(WPARAM seconds);
    void EndWorker();
    void DiscardCreatedVolume();
    void CopyCreationState();

    // Set on the UI thread once the user confirmed the cancel: the worker runs no further pass.
    std::atomic<BOOL> m_bStopRequested;
    // Cleared by the worker as its last act; the thread object is joined afterwards.
    std::atomic<BOOL> m_bWorkerRunning;
};

// Prepares `root` to carry the program: its files, the two shortcuts and autorun.inf.
void PrepareRemovableDrive(const CString &root, CDriverClient &client);

// The page's texts of what the creation reports.
CString CreationSpeedText(WPARAM kilobytesPerSecond);
CString CreationTimeLeftText(WPARAM seconds);
