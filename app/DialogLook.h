// The look the program's dialogs share: the button face with the background picture at the top
// left, a bold Tahoma title, and texts drawn straight onto the picture.
#pragma once

#include <afxwin.h>

// The colour of the buttons' texts over the background.
#define DIALOG_BUTTON_TEXT_COLOUR RGB(0, 128, 255)

BOOL LoadDialogBackground(CBitmap &bitmap);
void PaintDialogBackground(CWnd &dialog, CDC &dc, CBitmap &bitmap);
// The title's own font at height 13, weight 700, face Tahoma; `font` keeps it alive.
void SetDialogTitleFont(CWnd &title, CFont &font);
// For WM_CTLCOLOR*: the text in `colour` with nothing painted behind it.
HBRUSH TransparentText(CDC &dc, COLORREF colour);
