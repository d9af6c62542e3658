/*
 * Puts an icon in the notification area and turns mouse events on it into a menu or a command for
 * the main window. Create makes a small window, fills m_Record and adds the icon; RemoveIcon uses
 * the same record to take it away. WindowProc picks out the callback message and hands it to
 * OnTrayNotification.
 */
#include "app/TrayIcon.h"

#include "app/resource.h"

#include <cstring>

#define TRAY_WINDOW_SIZE 10
#define TRAY_TIP_CHARS 127

#define TRAY_WINDOW_CLASS "KorvanaTrayWindow"

// A window class with default settings for the hidden window.
static LPCTSTR RegisterTrayWindowClass()
{
    WNDCLASSA existing;
    // Registering the same class name twice in a process fails, so an existing class is reused.
    if (::GetClassInfoA(AfxGetInstanceHandle(), TRAY_WINDOW_CLASS, &existing))
        return TRAY_WINDOW_CLASS;
    WNDCLASSA trayClass = {};
    trayClass.lpfnWndProc = AfxWndProc;
    trayClass.hInstance = AfxGetInstanceHandle();
    trayClass.lpszClassName = TRAY_WINDOW_CLASS;
    return ::RegisterClassA(&trayClass) ? TRAY_WINDOW_CLASS : NULL;
}

// The zeroed record counts: WindowProc reads callback message 0 as none set yet. Item 0 by
// position makes the menu's first entry the default.
CTrayIcon::CTrayIcon() : m_Enabled(FALSE), m_Hidden(FALSE), m_Record(), m_DefaultItem(0), m_DefaultByPosition(TRUE) {}

CTrayIcon::~CTrayIcon()
{
    RemoveIcon();
    DestroyWindow();
}

BOOL CTrayIcon::Create(CWnd *pParent, UINT callbackMessage, LPCTSTR tip, HICON icon, UINT id)
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    m_Enabled = ::GetVersionExA(&version) && version.dwMajorVersion >= 4;
    if (!m_Enabled)
        return FALSE;
    CreateEx(0, RegisterTrayWindowClass(), "", WS_POPUP, CRect(0, 0, TRAY_WINDOW_SIZE, TRAY_WINDOW_SIZE), NULL, 0);
    m_Record.cbSize = NOTIFYICONDATA_V3_SIZE;
    // With a parent, the shell notifies that window and not this one, so WindowProc here does not
    // see the messages.
    m_Record.hWnd = pParent != NULL ? pParent->m_hWnd : m_hWnd;
    m_Record.uID = id;
    m_Record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_Record.uCallbackMessage = callbackMessage;
    m_Record.hIcon = icon;
    // The tip field holds 127 characters and the terminator; a longer text is cut, never overrun.
    std::strncpy(m_Record.szTip, tip != NULL ? tip : "", TRAY_TIP_CHARS);
    m_Record.szTip[TRAY_TIP_CHARS] = '\0';
    // From here on m_Enabled tells whether the icon is there; RemoveIcon clears it, so a second
    // removal does nothing.
    m_Enabled = ::Shell_NotifyIconA(NIM_ADD, &m_Record);
    return m_Enabled;
}

void CTrayIcon::RemoveIcon()
{
    if (!m_Enabled)
        return;
    m_Record.uFlags = 0;
    ::Shell_NotifyIconA(NIM_DELETE, &m_Record);
    m_Enabled = FALSE;
}

LRESULT CTrayIcon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_Record.uCallbackMessage != 0 && message == m_Record.uCallbackMessage)
        return OnTrayNotification(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CTrayIcon::OnTrayNotification(WPARAM wParam, LPARAM lParam)
{
    // wParam carries the icon's id, and the low word of lParam the mouse message.
    if (wParam != m_Record.uID)
        return 0;
    CWnd *target = AfxGetMainWnd();
    switch (LOWORD(lParam)) {
    case WM_RBUTTONUP:
        if (target != NULL)
            return ShowTrayMenu(target);
        return 1;
    case WM_LBUTTONDBLCLK:
        if (target != NULL) {
            ::SetForegroundWindow(target->m_hWnd);
            target->SendMessage(WM_COMMAND, ID_TRAY_OPEN, 0);
        }
        return 1;
    }
    return 1;
}

LRESULT CTrayIcon::ShowTrayMenu(CWnd *target)
{
    HMENU menu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_Record.uID));
    if (menu == NULL)
        return 0;
    // The pop-up belongs to the loaded menu and is destroyed along with it.
    HMENU popup = ::GetSubMenu(menu, 0);
    if (popup == NULL) {
        ::DestroyMenu(menu);
        return 0;
    }
    ::SetMenuDefaultItem(popup, m_DefaultItem, m_DefaultByPosition);
    // The target is brought to the foreground before the menu opens, so that a click elsewhere can
    // close it. As the menu's owner, it receives the chosen entry as WM_COMMAND.
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    ::SetForegroundWindow(target->m_hWnd);
    ::TrackPopupMenu(popup, TPM_LEFTALIGN, cursor.x, cursor.y, 0, target->m_hWnd, NULL);
    // Without a message after it, the menu would not close when the user clicks elsewhere.
    target->PostMessage(WM_NULL, 0, 0);
    ::DestroyMenu(menu);
    return 1;
}
