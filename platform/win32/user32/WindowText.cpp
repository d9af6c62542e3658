// A window's text and the dialog-item calls over it. The text of a window of another process
// comes from the window station, which keeps every top-level window's title.
#include "win32/user32/Delivery.h"
#include "win32/user32/StationLink.h"
#include "win32/user32/WindowModel.h"

#include <windows.h>

#include <charconv>
#include <cstring>
#include <string>

using namespace win32::ui;

namespace {

// The longest 32-bit number, -2147483648, takes 11 characters, which leaves five for blanks around
// it.
constexpr int longest_number_text = 16;

int copy_remote_title(HWND hWnd, LPSTR buffer, int room)
{
    StationLink *link = station_link();
    std::string title;
    DWORD error = link ? link->text_of_remote(hWnd, title) : ERROR_INVALID_WINDOW_HANDLE;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    // The room includes the terminator: with room 5, "Notepad" is cut to "Note" and 4 is returned.
    // The room must be at least 1, because the subtraction is unsigned and 0 would wrap to a huge
    // length.
    std::size_t length = std::min<std::size_t>(title.size(), static_cast<std::size_t>(room) - 1);
    std::memcpy(buffer, title.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// Gives the lock back before returning, so that callers can then send a message whose window
// procedure takes it again. When it answers false, the last error is already set.
bool exists(HWND hWnd)
{
    auto guard = lock_model();
    return window_or_fail(hWnd) != nullptr;
}

} // namespace

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    if (!exists(hWnd))
        return FALSE;
    return static_cast<BOOL>(send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    if (lpString == nullptr || nMaxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Emptied first, so the failures below leave the caller an empty string and not old contents.
    lpString[0] = '\0';
    // This must come before the exists check, which fails for windows of other processes.
    if (is_foreign(hWnd))
        return copy_remote_title(hWnd, lpString, nMaxCount);
    if (!exists(hWnd))
        return 0;
    return static_cast<int>(send(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextLengthA(HWND hWnd)
{
    if (!exists(hWnd))
        return 0;
    return static_cast<int>(send(hWnd, WM_GETTEXTLENGTH));
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    auto guard = lock_model();
    auto &model = WindowModel::instance();
    auto dialog = window_or_fail(hDlg);
    if (!dialog)
        return nullptr;
    // Ids compare as the int they are given as: an extended template's -1 is stored as 0xFFFFFFFF.
    for (HWND child : dialog->children)
        if (auto item = model.find(child); item && static_cast<int>(item->id) == nIDDlgItem)
            return child;
    // Only direct children are searched, in z-order, so with duplicate ids the topmost one wins.
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd)
{
    auto guard = lock_model();
    auto window = window_or_fail(hWnd);
    if (!window)
        return 0;
    return (window->style & WS_CHILD) ? static_cast<int>(window->id) : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextA(item, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax)
{
    // GetWindowTextA is not reached when the item is missing, so the buffer is emptied here as
    // well.
    if (lpString && cchMax > 0)
        lpString[0] = '\0';
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? static_cast<UINT>(GetWindowTextA(item, lpString, cchMax)) : 0;
}

BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned)
{
    // The same bits read two ways: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
    // otherwise.
    std::string text = bSigned ? std::to_string(static_cast<int>(uValue)) : std::to_string(uValue);
    return SetDlgItemTextA(hDlg, nIDDlgItem, text.c_str());
}

// The number the item's text spells, leading and trailing blanks aside; anything else, or a
// number out of range, is not translated and reads as 0.
UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated, BOOL bSigned)
{
    // Set before any work, so each early return below already reports failure.
    if (lpTranslated)
        *lpTranslated = FALSE;
    char text[longest_number_text + 1] = {};
    if (GetDlgItemTextA(hDlg, nIDDlgItem, text, sizeof text) == 0)
        return 0;
    std::string_view digits = text;
    // In a text of blanks alone the search returns npos, which min cuts to the full length; the
    // next line then computes npos + 1 = 0 and removes nothing more. For "  42 " the two steps
    // leave "42 " and then "42".
    digits.remove_prefix(std::min(digits.find_first_not_of(' '), digits.size()));
    digits.remove_suffix(digits.size() - (digits.find_last_not_of(' ') + 1));
    // std::from_chars accepts a minus sign but not a plus.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    long long value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Parsing into 64 bits lets the range be checked afterwards: 4294967295 passes as unsigned and
    // fails as signed, and -1 the other way round.
    bool in_range = bSigned ? value >= INT32_MIN && value <= INT32_MAX : value >= 0 && value <= UINT32_MAX;
    // The parse stops at the first character that is not a digit, so "12a" is caught by comparing
    // the end pointer.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || !in_range)
        return 0;
    if (lpTranslated)
        *lpTranslated = TRUE;
    return static_cast<UINT>(value);
}
