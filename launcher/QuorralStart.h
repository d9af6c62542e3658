// KorvanaStart's application object: at log-on it starts Korvana hidden in the notification
// area and ends.
#pragma once

#include <afxwin.h>

class CQuorralStartApp : public CWinApp {
public:
    CQuorralStartApp() = default;

    BOOL InitInstance() override;
};
