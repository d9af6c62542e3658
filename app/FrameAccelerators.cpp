/*
 * Runs keyboard messages through the frame's accelerator table and leaves other messages
 * untouched.
 */
#include "app/FrameAccelerators.h"

BOOL OfferToFrameAccelerators(MSG *msg, HWND frame, HACCEL accelerators)
{
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !frame || !accelerators)
        return FALSE;
    return TranslateAcceleratorA(frame, accelerators, msg) != 0;
}
