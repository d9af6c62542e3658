// What a deletion tells the window that shows it. The worker calls these on its own thread; the
// window behind them posts each to itself, so the worker never touches a control.
#pragma once

#include "shellext/WipeMethod.h"

class CDeleteProgress : public CWipeProgress {
public:
    // From the shell's thread, before the worker starts.
    virtual void SetRange(ULONGLONG totalBytes) = 0;
    // "n of m" files.
    virtual void SetCountText(const CString &text) = 0;
    // Before the scrub phase, which must not be abandoned half way.
    virtual void DisableCancel() = 0;
    // The run is over, whether it ended early or not.
    virtual void Finish() = 0;
};
