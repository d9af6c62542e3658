// The colours of the wizard pages' texts.
#pragma once

#include <afxwin.h>

// Statics without an id: black on the page's own background; anything else keeps `defaultBrush`.
HBRUSH WizardStaticColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor, HBRUSH defaultBrush);
