/*
 * Cuts one field out of a separated string, and passes a message down a window tree by recursion.
 */
#include "FrameHelpers.h"

#include <cstring>

BOOL AfxExtractSubString(CString &rString, LPCTSTR lpszFullString, int iSubString, char chSep)
{
    rString = "";
    if (lpszFullString == nullptr)
        return FALSE;
    const char *piece = lpszFullString;
    // Index 2 of a,b,c skips two commas and leaves c; too few separators give FALSE and an empty
    // rString.
    for (; iSubString > 0; --iSubString) {
        piece = std::strchr(piece, chSep);
        if (piece == nullptr)
            return FALSE;
        ++piece;
    }
    const char *end = std::strchr(piece, chSep);
    rString = CString(piece, static_cast<int>(end ? end - piece : static_cast<std::ptrdiff_t>(std::strlen(piece))));
    return TRUE;
}

namespace mfc {

void send_to_descendants(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageA(child, message, wParam, lParam);
        // A child's whole subtree is served before its next sibling.
        send_to_descendants(child, message, wParam, lParam);
    }
}

} // namespace mfc
