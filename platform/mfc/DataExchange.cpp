#include <afxwin.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Thrown by Fail to leave DoDataExchange; UpdateData catches it and no one else sees it.
struct ExchangeFailed {};

constexpr UINT not_a_number_prompt_style = MB_OK | MB_ICONEXCLAMATION;

// The control's text as a number, or a prompt and Fail when it is none.
long long parse_number(CDataExchange *pDX, int nIDC, long long minimum, long long maximum)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    std::string digits(text.GetString());
    char *end = nullptr;
    errno = 0;
    long long value = std::strtoll(digits.c_str(), &end, 10);
    bool whole = end != digits.c_str() && *end == '\0';
    if (!whole || errno == ERANGE || value < minimum || value > maximum) {
        AfxMessageBox("Enter a number.", not_a_number_prompt_style);
        pDX->Fail();
    }
    return value;
}

template <typename Number> void exchange_number(CDataExchange *pDX, int nIDC, Number &value)
{
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<Number>(parse_number(pDX, nIDC, std::numeric_limits<Number>::min(),
                                                 std::numeric_limits<Number>::max()));
        return;
    }
    ::SetWindowTextA(pDX->PrepareEditCtrl(nIDC), std::to_string(value).c_str());
}

} // namespace

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    m_hWndLastControl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    return m_hWndLastControl;
}

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl)
        ::SetFocus(m_hWndLastControl);
    throw ExchangeFailed{};
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange exchange(this, bSaveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (const ExchangeFailed &) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange *) {}

void DDX_Text(CDataExchange *pDX, int nIDC, CString &value)
{
    CWnd *control = CWnd::FromHandle(pDX->PrepareEditCtrl(nIDC));
    if (pDX->m_bSaveAndValidate)
        control->GetWindowText(value);
    else
        control->SetWindowText(value);
}

void DDX_Text(CDataExchange *pDX, int nIDC, int &value) { exchange_number(pDX, nIDC, value); }
void DDX_Text(CDataExchange *pDX, int nIDC, UINT &value) { exchange_number(pDX, nIDC, value); }

void DDX_Check(CDataExchange *pDX, int nIDC, int &value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// The radio buttons of the group that starts with the first: up to the next control that starts
// a group of its own.
std::vector<HWND> radio_group(HWND first)
{
    std::vector<HWND> group;
    for (HWND at = first; at && (at == first || !(::GetWindowLongA(at, GWL_STYLE) & WS_GROUP));
         at = ::GetWindow(at, GW_HWNDNEXT))
        if (::SendMessageA(at, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            group.push_back(at);
    return group;
}

void DDX_Radio(CDataExchange *pDX, int nIDC, int &value)
{
    std::vector<HWND> group = radio_group(pDX->PrepareCtrl(nIDC));
    if (pDX->m_bSaveAndValidate)
        value = -1;
    for (size_t index = 0; index < group.size(); ++index) {
        if (!pDX->m_bSaveAndValidate)
            ::SendMessageA(group[index], BM_SETCHECK, static_cast<int>(index) == value ? BST_CHECKED : BST_UNCHECKED, 0);
        else if (::SendMessageA(group[index], BM_GETCHECK, 0, 0) == BST_CHECKED)
            value = static_cast<int>(index);
    }
}

void DDX_Control(CDataExchange *pDX, int nIDC, CWnd &rControl)
{
    if (!rControl.m_hWnd)
        rControl.SubclassWindow(pDX->PrepareCtrl(nIDC));
}

void DDV_MaxChars(CDataExchange *pDX, const CString &value, int nChars)
{
    if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
        CString prompt;
        prompt.Format("Enter no more than %d characters.", nChars);
        AfxMessageBox(prompt, MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDV_MinMaxInt(CDataExchange *pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
        CString prompt;
        prompt.Format("Enter an integer between %d and %d.", minVal, maxVal);
        AfxMessageBox(prompt, MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}
