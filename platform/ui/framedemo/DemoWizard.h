// The demonstration's four-page Wizard97 sheet: a welcome, terms that keep the person on their
// page (-1 from OnWizardNext) until they agree, a name to give, and an end.
#pragma once

#include <afxwin.h>
#include <afxprsht.h>

namespace framedemo {

class CTermsPage : public CPropertyPage {
public:
    CTermsPage();
    BOOL m_bAgreed = FALSE;
    int m_nKept = 0; // how often Next was refused

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
};

class CNamePage : public CPropertyPage {
public:
    CNamePage();
    CString m_strName;

    BOOL OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange *pDX) override;
};

// A plain page with the buttons it shows.
class CEndPage : public CPropertyPage {
public:
    CEndPage(UINT nIDTemplate, DWORD dwButtons);
    BOOL OnSetActive() override;

private:
    DWORD m_dwButtons;
};

class CDemoWizard : public CPropertySheet {
public:
    explicit CDemoWizard(CWnd *pParentWnd);
    ~CDemoWizard() override;
    CDemoWizard(const CDemoWizard &) = delete;
    CDemoWizard &operator=(const CDemoWizard &) = delete;

    CEndPage m_welcome;
    CTermsPage m_terms;
    CNamePage m_name;
    CEndPage m_done;

private:
    // The sheet shows them; the wizard owns them.
    HBITMAP m_hbmWatermark;
    HBITMAP m_hbmHeader;
};

} // namespace framedemo
