// Data exchange with list boxes and combo boxes: the chosen item by its text or its position.
#include <afxwin.h>

#include <vector>

namespace {

// The messages of one kind of list: a list box's and a combo box's differ only in number.
struct ListMessages {
    UINT get_current;
    UINT set_current;
    UINT get_text;
    UINT get_text_length;
};

constexpr ListMessages list_box{LB_GETCURSEL, LB_SETCURSEL, LB_GETTEXT, LB_GETTEXTLEN};
constexpr ListMessages combo_box{CB_GETCURSEL, CB_SETCURSEL, CB_GETLBTEXT, CB_GETLBTEXTLEN};
constexpr LRESULT no_item = -1;
constexpr WPARAM from_the_top = static_cast<WPARAM>(-1);

CString chosen_text(HWND control, const ListMessages &list)
{
    LRESULT current = ::SendMessageA(control, list.get_current, 0, 0);
    if (current == no_item)
        return CString();
    auto index = static_cast<WPARAM>(current);
    LRESULT length = ::SendMessageA(control, list.get_text_length, index, 0);
    std::vector<char> text(static_cast<size_t>(length) + 1);
    ::SendMessageA(control, list.get_text, index, reinterpret_cast<LPARAM>(text.data()));
    return CString(text.data(), static_cast<int>(length));
}

// A combo box with an edit part holds what was typed, which need not be an item.
CString combo_text(HWND control)
{
    if (::GetWindowTextLengthA(control) == 0)
        return chosen_text(control, combo_box);
    CString typed;
    CWnd::FromHandle(control)->GetWindowText(typed);
    return typed;
}

void exchange_index(CDataExchange *pDX, int nIDC, int &index, const ListMessages &list)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(control, list.get_current, 0, 0));
    else
        ::SendMessageA(control, list.set_current, static_cast<WPARAM>(index), 0);
}

// Loads the combo's choice: the item found, else the text into the edit part (a drop-down list
// has none and keeps its choice).
void choose_in_combo(HWND control, const CString &value, bool exact)
{
    auto text = reinterpret_cast<LPARAM>(value.GetString());
    if (exact) {
        LRESULT found = ::SendMessageA(control, CB_FINDSTRINGEXACT, from_the_top, text);
        if (found != no_item) {
            ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
            return;
        }
    } else if (::SendMessageA(control, CB_SELECTSTRING, from_the_top, text) != no_item) {
        return;
    }
    ::SetWindowTextA(control, value);
}

void exchange_combo_string(CDataExchange *pDX, int nIDC, CString &value, bool exact)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = combo_text(control);
    else
        choose_in_combo(control, value, exact);
}

} // namespace

void DDX_CBString(CDataExchange *pDX, int nIDC, CString &value)
{
    exchange_combo_string(pDX, nIDC, value, false);
}

void DDX_CBStringExact(CDataExchange *pDX, int nIDC, CString &value)
{
    exchange_combo_string(pDX, nIDC, value, true);
}

void DDX_CBIndex(CDataExchange *pDX, int nIDC, int &index)
{
    exchange_index(pDX, nIDC, index, combo_box);
}

// A value no item begins with leaves the list's choice as it was.
void DDX_LBString(CDataExchange *pDX, int nIDC, CString &value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = chosen_text(control, list_box);
    else
        ::SendMessageA(control, LB_SELECTSTRING, from_the_top, reinterpret_cast<LPARAM>(value.GetString()));
}

void DDX_LBIndex(CDataExchange *pDX, int nIDC, int &index)
{
    exchange_index(pDX, nIDC, index, list_box);
}
