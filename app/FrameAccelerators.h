// The main window's accelerators for the panes: a key pressed while a pane has the focus runs
// the frame's command as it would in the frame itself.
#pragma once

#include <windows.h>

// TRUE when the message is a key the frame's table translated (and sent to the frame).
BOOL OfferToFrameAccelerators(MSG *msg, HWND frame, HACCEL accelerators);
