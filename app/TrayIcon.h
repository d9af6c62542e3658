// The program's icon in the notification area: a right click opens the tray menu at the mouse,
// a double click opens the main window. Its hidden pop-up window hears the icon's notifications.
#pragma once

#include <afxwin.h>
#include <shellapi.h>

class CTrayIcon : public CWnd {
public:
    CTrayIcon();
    ~CTrayIcon() override;

    // The icon id is also the id of the tray menu. FALSE when the icon could not be added.
    BOOL Create(CWnd *pParent, UINT callbackMessage, LPCTSTR tip, HICON icon, UINT id);
    void RemoveIcon();
    BOOL IsShown() const { return m_Enabled; }

    virtual LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT ShowTrayMenu(CWnd *target);

    BOOL m_Enabled;
    BOOL m_Hidden;
    NOTIFYICONDATA m_Record;
    UINT m_DefaultItem;
    BOOL m_DefaultByPosition;
};
