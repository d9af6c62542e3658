/*
 * Moves values between a window's members and its controls, in either direction. UpdateData builds
 * a CDataExchange and runs DoDataExchange, where DDX calls copy a control's value and DDV calls
 * check the value just copied. A failed conversion or check shows a prompt, and Fail then throws
 * back to UpdateData, which returns FALSE. Members copied before the failure keep their new
 * values. The exchange object remembers the last control prepared and gives it the focus on
 * failure, so a check must directly follow the copy it belongs to.
 */
#include <afxwin.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Thrown by Fail to leave DoDataExchange; UpdateData catches it and no one else sees it.
struct ExchangeFailed {};

constexpr UINT prompt_style = MB_OK | MB_ICONEXCLAMATION;

// The framework's own prompts, as its programs have always shown them.
constexpr const char *not_an_integer = "Please enter an integer.";
constexpr const char *not_a_positive_integer = "Please enter a positive integer.";

// Does not return: Fail throws, and callers rely on that to skip the rest of their work.
void refuse(CDataExchange *pDX, LPCTSTR prompt)
{
    AfxMessageBox(prompt, prompt_style);
    pDX->Fail();
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// The control's text as a whole number, blanks around it allowed; none when it is no number or
// lies outside the type's range.
template <typename Number> std::optional<Number> parse_number(const CString &text)
{
    std::string digits(text.GetString());
    size_t first = 0;
    while (first < digits.size() && is_blank(digits[first]))
        ++first;
    size_t last = digits.size();
    while (last > first && is_blank(digits[last - 1]))
        --last;
    // Blanks inside stay, so "4 2" is refused later while " 42 " passes. An empty rest needs its
    // own test below, as strtoll would read it as 0 with no error.
    digits = digits.substr(first, last - first);
    // strtoll would take "-1" for an unsigned type as a huge number.
    if (digits.empty() || (std::is_unsigned_v<Number> && digits[0] == '-'))
        return std::nullopt;
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    long long value = std::strtoll(digits.c_str(), &end, 10);
    // A long long holds the ranges of int and UINT, so the comparison does not wrap: 3000000000
    // passes for UINT and fails for int.
    if (*end != '\0' || errno == ERANGE || value < static_cast<long long>(std::numeric_limits<Number>::min()) ||
        value > static_cast<long long>(std::numeric_limits<Number>::max()))
        return std::nullopt;
    return static_cast<Number>(value);
}

template <typename Number> void exchange_number(CDataExchange *pDX, int nIDC, Number &value, LPCTSTR prompt)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        ::SetWindowTextA(control, std::to_string(value).c_str());
        return;
    }
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    std::optional<Number> parsed = parse_number<Number>(text);
    if (!parsed)
        refuse(pDX, prompt);
    // Reached after a successful parse alone, so refused text leaves the member as it was.
    value = *parsed;
}

template <typename Number> void check_range(CDataExchange *pDX, Number value, Number minimum, Number maximum)
{
    // Both bounds count as valid: for 1 to 10, 10 passes and 11 is refused. Loading skips the
    // test, so an out-of-range member still reaches its control.
    if (!pDX->m_bSaveAndValidate || (value >= minimum && value <= maximum))
        return;
    std::string prompt = "Please enter an integer between " + std::to_string(minimum) + " and " +
                         std::to_string(maximum) + ".";
    refuse(pDX, prompt.c_str());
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

void DDX_Text(CDataExchange *pDX, int nIDC, int &value)
{
    exchange_number(pDX, nIDC, value, not_an_integer);
}

void DDX_Text(CDataExchange *pDX, int nIDC, UINT &value)
{
    exchange_number(pDX, nIDC, value, not_a_positive_integer);
}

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
    // The first button may carry WS_GROUP itself, so it is exempt from the test that ends the
    // group.
    for (HWND at = first; at && (at == first || !(::GetWindowLongA(at, GWL_STYLE) & WS_GROUP));
         at = ::GetWindow(at, GW_HWNDNEXT))
        if (::SendMessageA(at, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            group.push_back(at);
    return group;
}

// The value counts radio buttons alone: in a group of radio, label, radio the second button is 1.
// On saving, -1 means none is checked; on loading, -1 unchecks them.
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
    // UpdateData may run DoDataExchange many times, so a control already attached is not
    // subclassed again.
    if (!rControl.m_hWnd)
        rControl.SubclassWindow(pDX->PrepareCtrl(nIDC));
}

void DDV_MaxChars(CDataExchange *pDX, const CString &value, int nChars)
{
    if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
        std::string prompt = "Please enter no more than " + std::to_string(nChars) + " characters.";
        refuse(pDX, prompt.c_str());
    }
}

void DDV_MinMaxInt(CDataExchange *pDX, int value, int minVal, int maxVal)
{
    check_range(pDX, value, minVal, maxVal);
}

void DDV_MinMaxUInt(CDataExchange *pDX, UINT value, UINT minVal, UINT maxVal)
{
    check_range(pDX, value, minVal, maxVal);
}

void DDV_MinMaxDWord(CDataExchange *pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    check_range(pDX, value, minVal, maxVal);
}
