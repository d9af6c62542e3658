// The framework's window-side calls the programs' non-window code makes.
#pragma once

#include "afx.h"

// Shows the text in a message box captioned with the program's name and returns the button
// chosen; nIDHelp is the help context, kept for the caller's sake (no help here).
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with the text of a string-table entry; an entry without text shows an empty box.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

// The module whose resources strings, menus and dialogs come from: the program's own until a
// language library takes its place.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);

// The program's name: its module's file name without folder and extension.
LPCTSTR AfxGetAppName();
