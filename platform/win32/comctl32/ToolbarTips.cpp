/*
 * Finds the button under a point by asking the toolbar through messages, then lets its parent name
 * the tip and copies the answer into a string of its own.
 */
#include "win32/comctl32/ToolbarTips.h"

#include <commctrl.h>

namespace win32::ui {
namespace {

// A missing string gives an empty tip, and a long one is cut to 255 characters.
std::string loaded_string(HINSTANCE module, UINT id)
{
    char text[256] = {};
    int length = LoadStringA(module, id, text, sizeof text);
    return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

// The answer may be a string resource, the record's own buffer or a text of the parent's.
std::string answer_of(const NMTTDISPINFOA &asked)
{
    if (asked.lpszText == nullptr)
        return {};
    // This must come before the text is read: such a value is a resource number, not an address.
    if (IS_INTRESOURCE(asked.lpszText))
        return loaded_string(asked.hinst, static_cast<UINT>(reinterpret_cast<UINT_PTR>(asked.lpszText)));
    return asked.lpszText;
}

} // namespace

std::string toolbar_tip_at(HWND toolbar, POINT point)
{
    if (!(GetWindowLongPtrA(toolbar, GWL_STYLE) & TBSTYLE_TOOLTIPS))
        return {};
    auto index = SendMessageA(toolbar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&point));
    TBBUTTON button{};
    // A negative hit-test result means no button to ask about, and the first test keeps it from
    // being sent as an index.
    if (index < 0 || !SendMessageA(toolbar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
        return {};
    NMTTDISPINFOA asked{};
    asked.hdr.hwndFrom = toolbar;
    asked.hdr.idFrom = static_cast<UINT_PTR>(button.idCommand);
    asked.hdr.code = TTN_GETDISPINFOA;
    // The answer starts as the record's own zeroed buffer, so a parent that fills nothing in
    // yields an empty tip.
    asked.lpszText = asked.szText;
    SendMessageA(GetParent(toolbar), WM_NOTIFY, asked.hdr.idFrom, reinterpret_cast<LPARAM>(&asked));
    asked.szText[sizeof asked.szText - 1] = '\0';
    return answer_of(asked);
}

} // namespace win32::ui
