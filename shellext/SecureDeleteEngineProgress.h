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
    // A box for the user, shown by the window on its own thread in the order given; the worker
    // goes on without waiting, since nothing it shows asks a question.
    virtual void ShowMessage(const CString &text, const CString &caption, UINT icon) = 0;
    // The run is over, whether it ended early or not; boxes given before it are still shown.
    virtual void Finish() = 0;
};
