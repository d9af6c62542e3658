// CDialog: a dialog from a template of the program's resources, modal (DoModal) or modeless
// (Create), its controls' values exchanged with its members by DoDataExchange.
//
// The dialog manager makes the window and gives it its controls; the object takes the window's
// messages from WM_INITDIALOG on, subclassing it there, so its original procedure is the
// dialog manager's DefDlgProcA.
#pragma once

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd *pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd *pParentWnd = nullptr);

    // Runs the dialog until EndDialog: its result, or -1 when it could not be made.
    virtual INT_PTR DoModal();
    BOOL Create(UINT nIDTemplate, CWnd *pParentWnd = nullptr);
    BOOL Create(LPCTSTR lpszTemplateName, CWnd *pParentWnd = nullptr);
    void EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

    virtual BOOL OnInitDialog();
    // Takes the controls' values and ends the dialog with IDOK, unless a value is refused.
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG *pMsg) override;

    void GotoDlgCtrl(CWnd *pWndCtrl);
    void NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, FALSE); }
    void PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, FALSE); }

protected:
    LPCTSTR m_lpszTemplateName = nullptr;
    CWnd *m_pParentWnd = nullptr;

    afx_msg void OnOKCommand() { OnOK(); }
    afx_msg void OnCancelCommand() { OnCancel(); }
    DECLARE_MESSAGE_MAP()

private:
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    HWND OwnerWindow() const;
};

// The dialog procedure of every framework dialog: it attaches the object at WM_INITDIALOG and
// lets OnInitDialog answer it.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
