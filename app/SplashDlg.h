// The picture shown for two seconds while the program starts.
#pragma once

#include "app/CustomDialog.h"

class CSplashDlg : public CCustomDialog {
public:
    CSplashDlg();

protected:
    BOOL OnInitDialog() override;
};
