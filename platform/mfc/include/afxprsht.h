// CPropertySheet and CPropertyPage: a sheet of pages, tabbed or a wizard, over PropertySheetA.
//
// Each page is a CDialog of its own template whose object takes the page's window at
// WM_INITDIALOG; the first page to be made attaches the sheet's window to the sheet object, so
// GetParent() of a page is the CPropertySheet. The page hears the sheet's notifications as its
// virtual functions: OnSetActive, OnKillActive (which takes the controls' values), the wizard's
// OnWizardBack, OnWizardNext and OnWizardFinish, OnQueryCancel, and OnApply, OnReset.
#pragma once

#include <commctrl.h>

#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));
    // A Wizard97 interior page: its header's title and subtitle are strings of the module.
    CPropertyPage(UINT nIDTemplate, UINT nIDCaption, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle = 0,
                  DWORD dwSize = sizeof(PROPSHEETPAGE));
    void Construct(UINT nIDTemplate, UINT nIDCaption = 0, UINT nIDHeaderTitle = 0, UINT nIDHeaderSubTitle = 0);

    PROPSHEETPAGE m_psp{};

    // TRUE lets the page be shown; FALSE passes over it.
    virtual BOOL OnSetActive();
    // TRUE lets the page go; its controls' values are taken first.
    virtual BOOL OnKillActive();
    // 0 goes to the page beside this one, -1 stays, a template id goes to that page.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    // TRUE lets the wizard finish; by default once the page's values are taken.
    virtual BOOL OnWizardFinish();
    // TRUE lets the sheet be cancelled.
    virtual BOOL OnQueryCancel();
    // TRUE when the page's changes are taken; by default OnOK's.
    virtual BOOL OnApply();
    // The sheet was cancelled; by default OnCancel's.
    virtual void OnReset();
    // A page ends nothing of its own: OK and Cancel are the sheet's.
    void OnOK() override;
    void OnCancel() override;

    void SetModified(BOOL bChanged = TRUE);

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;

private:
    friend class CPropertySheet;
    friend INT_PTR CALLBACK AfxPropPageProc(HWND, UINT, WPARAM, LPARAM);
    CPropertySheet *m_pSheet = nullptr;
};

// The dialog procedure of every framework page: it attaches the page, and the sheet if it is
// not yet, at WM_INITDIALOG.
INT_PTR CALLBACK AfxPropPageProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd *pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd *pParentWnd = nullptr, UINT iSelectPage = 0);
    // A Wizard97 sheet with its watermark and header bitmaps.
    CPropertySheet(UINT nIDCaption, CWnd *pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                   HPALETTE hpalWatermark = nullptr, HBITMAP hbmHeader = nullptr);
    ~CPropertySheet() override;

    PROPSHEETHEADER m_psh{};

    void AddPage(CPropertyPage *pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage *GetPage(int nPage) const;
    CPropertyPage *GetActivePage() const;
    int GetActiveIndex() const;
    int GetPageIndex(const CPropertyPage *pPage) const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage *pPage);
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);

    void SetWizardMode();
    BOOL IsWizard() const { return (m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0; }
    // Posted, as PropSheet_SetWizButtons posts it: the buttons change when the sheet's loop
    // serves it.
    void SetWizardButtons(DWORD dwFlags);
    void SetFinishText(LPCTSTR lpszText);
    BOOL PressButton(int nButton);

    // IDOK (or ID_WIZFINISH for a wizard) when the sheet was ended by OK or Finish, IDCANCEL when
    // it was cancelled, -1 when it could not be made.
    virtual INT_PTR DoModal();
    // A modeless sheet; the program destroys it once GetActivePage() is null.
    BOOL Create(CWnd *pParentWnd = nullptr);

private:
    friend INT_PTR CALLBACK AfxPropPageProc(HWND, UINT, WPARAM, LPARAM);
    void CommonConstruct(CWnd *pParentWnd, UINT iSelectPage);
    // The header as PropertySheetA takes it: the pages' records in their order.
    PROPSHEETHEADER BuildHeader(DWORD dwExtraFlags);

    CWnd *m_pParentWnd = nullptr;
    CString m_strCaption;
    std::vector<CPropertyPage *> m_pages;
    std::vector<PROPSHEETPAGE> m_records;
};
