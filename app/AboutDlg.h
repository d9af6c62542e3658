// The About box of the Help menu.
#pragma once

#include <afxwin.h>

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
