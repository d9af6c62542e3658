// Reflection: what a parent gets for one of its controls (a command from it, a notification,
// the colours to draw it in) is offered to the control's own object first, so a control class
// carries its behaviour with it into any parent.
#include <afxwin.h>

namespace {

bool is_ctlcolor(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// The reflection entry a message looks for: its number above WM_REFLECT_BASE and, for commands
// and notifications, the control's code.
struct Reflection {
    UINT message = 0;
    bool by_code = false;
    UINT code = 0;
    UINT nID = 0;
};

Reflection reflection_of(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        return {WM_REFLECT_BASE + WM_COMMAND, true, HIWORD(wParam), 0};
    if (message == WM_NOTIFY)
        return {WM_REFLECT_BASE + WM_NOTIFY, true, reinterpret_cast<const NMHDR *>(lParam)->code, 0};
    if (is_ctlcolor(message))
        return {WM_REFLECT_BASE + WM_CTLCOLOR, false, 0, message - WM_CTLCOLORMSGBOX};
    return {};
}

const AFX_MSGMAP_ENTRY *find_entry(const AFX_MSGMAP *map, const Reflection &reflection)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY *entry = map->lpEntries; entry->pfn; ++entry)
            if (entry->nMessage == reflection.message && (!reflection.by_code || entry->nCode == reflection.code))
                return entry;
    return nullptr;
}

} // namespace

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    Reflection reflection = reflection_of(message, wParam, lParam);
    const AFX_MSGMAP_ENTRY *entry = reflection.message ? find_entry(GetMessageMap(), reflection) : nullptr;
    if (!entry)
        return FALSE;
    AFX_CALL call{reflection.message, wParam, lParam, reflection.nID, nullptr, 0};
    BOOL handled = entry->pfn(this, call);
    // A control that gives no brush leaves its colours to the parent.
    if (!handled || (is_ctlcolor(message) && call.lResult == 0))
        return FALSE;
    *pResult = call.lResult;
    return TRUE;
}

BOOL CWnd::ReflectToChild(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    CWnd *child = FromHandlePermanent(hWndChild);
    return child && child->OnChildNotify(message, wParam, lParam, pResult);
}
