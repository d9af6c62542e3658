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

// The control an owner-drawing message is about: named by its handle, or by its id for
// WM_MEASUREITEM, which carries none.
CWnd *drawn_control(HWND parent, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM)
        return CWnd::FromHandlePermanent(reinterpret_cast<DRAWITEMSTRUCT *>(lParam)->hwndItem);
    if (message == WM_MEASUREITEM)
        return CWnd::FromHandlePermanent(::GetDlgItem(parent, static_cast<int>(wParam)));
    return nullptr;
}

// A notification the parent's map left alone goes to the control that sent it.
bool reflect_notify(CWnd *parent, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    CWnd *control = CWnd::FromHandlePermanent(reinterpret_cast<NMHDR *>(lParam)->hwndFrom);
    return control && control != parent && control->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult);
}

} // namespace

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT *)
{
    return FALSE;
}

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
        if (!OnNotify(wParam, lParam, &answer) && !reflect_notify(this, wParam, lParam, &answer))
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
    CWnd *control = lParam ? drawn_control(m_hWnd, message, wParam, lParam) : nullptr;
    return control && control != this && control->OnChildNotify(message, wParam, lParam, pResult);
}

// A command goes to this window's map and, for the main window, on to the thread's object
// (the application for the program's first thread).
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    if (OnCmdMsg(nID, nCode, nullptr, nullptr))
        return TRUE;
    CWinThread *thread = AfxGetApp();
    return thread && thread->m_pMainWnd == this && thread->OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT *pResult)
{
    auto *header = reinterpret_cast<NMHDR *>(lParam);
    AFX_NOTIFY notify{pResult, header};
    return OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(MAKELONG(header->code, WM_NOTIFY)), &notify,
                    nullptr);
}
