// What volume creation tells the creation page, and the message boxes of the creation code.
#pragma once

#include <windef.h>
#include <winuser.h>

#include <atomic>

#include "app/resource.h"

#define WM_VOLCREATE_DONE (WM_USER + 1001)
#define WM_VOLCREATE_NOCANCEL (WM_USER + 1002)
#define WM_VOLCREATE_PROGRESS (WM_USER + 1003)
#define WM_VOLCREATE_SPEED (WM_USER + 1004)
#define WM_VOLCREATE_TIMELEFT (WM_USER + 1006)

// The window of the creation progress page while it lives; none when no page shows.
extern std::atomic<HWND> CreationProgressWindow;

// Posted to the creation page; dropped when no page shows.
void PostCreationMessage(UINT Message, WPARAM wParam);

// The string-table text StringId formatted with the arguments, in a message box; skipped while
// DriverQuietFlag is set unless EvenWhenQuiet.
void ShowCreationMessage(BOOL EvenWhenQuiet, UINT StringId, ...);
// A text of the program's own, not from the string table.
void ShowCreationText(BOOL EvenWhenQuiet, LPCSTR Text);
