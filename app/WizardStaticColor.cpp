#include "app/WizardStaticColor.h"

#define UNNAMED_CONTROL_ID 0xFFFF

// The unnamed texts lie on the page as its own drawing, so they take no background of their own.
HBRUSH WizardStaticColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor, HBRUSH defaultBrush)
{
    if (nCtlColor != CTLCOLOR_STATIC || pWnd == NULL || (pWnd->GetDlgCtrlID() & 0xFFFF) != UNNAMED_CONTROL_ID)
        return defaultBrush;
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
}
