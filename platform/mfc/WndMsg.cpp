// A window's message map at work: window messages by number, commands and notifications by
// code and id.
#include <afxwin.h>

namespace {

// The WM_CTLCOLOR* messages all come to the one WM_CTLCOLOR entry.
bool is_ctlcolor(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

bool entry_takes(const AFX_MSGMAP_ENTRY &entry, UINT message)
{
    if (entry.pnRegistered)
        return *entry.pnRegistered != 0 && *entry.pnRegistered == message;
    return entry.nMessage == message && entry.nMessage != WM_COMMAND && entry.nMessage != WM_NOTIFY;
}

// The control a drawing message is about: named by its handle, or by its id for
// WM_MEASUREITEM, which carries none.
HWND drawn_control(HWND parent, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM)
        return reinterpret_cast<DRAWITEMSTRUCT *>(lParam)->hwndItem;
    if (message == WM_MEASUREITEM)
        return ::GetDlgItem(parent, static_cast<int>(wParam));
    if (is_ctlcolor(message))
        return reinterpret_cast<HWND>(lParam);
    return nullptr;
}

} // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT answer = 0;
        if (!OnNotify(wParam, lParam, &answer))
            return FALSE;
        *pResult = answer;
        return TRUE;
    }
    UINT looked_for = is_ctlcolor(message) ? WM_CTLCOLOR : message;
    UINT nID = is_ctlcolor(message) ? message - WM_CTLCOLORMSGBOX : 0;
    for (const AFX_MSGMAP *map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY *entry = map->lpEntries; entry->pfn; ++entry) {
            if (!entry_takes(*entry, looked_for))
                continue;
            AFX_CALL call{message, wParam, lParam, nID, nullptr, 0};
            entry->pfn(this, call);
            *pResult = call.lResult;
            return TRUE;
        }
    HWND control = lParam ? drawn_control(m_hWnd, message, wParam, lParam) : nullptr;
    return control && control != m_hWnd && ReflectToChild(control, message, wParam, lParam, pResult);
}

// A control's command is its own to handle first.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    auto control = reinterpret_cast<HWND>(lParam);
    LRESULT answer = 0;
    if (control && control != m_hWnd && ReflectToChild(control, WM_COMMAND, wParam, lParam, &answer))
        return TRUE;
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr);
}

// A command goes to this window's map and, for the main window, on to the application, both
// when it is chosen and when its menu item asks how to look.
BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void *pExtra, void *pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinThread *thread = AfxGetApp();
    return thread && thread->m_pMainWnd == this && thread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// A control's notification is its own to answer first.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    auto *header = reinterpret_cast<NMHDR *>(lParam);
    if (header->hwndFrom && header->hwndFrom != m_hWnd &&
        ReflectToChild(header->hwndFrom, WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, header};
    return OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(MAKELONG(header->code, WM_NOTIFY)), &notify,
                    nullptr);
}
