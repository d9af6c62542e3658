/*
 * Gives dialogs a shared look: a background picture, a bold title font and texts without a
 * background. The caller owns the bitmap and the font and passes them in.
 */
#include "app/DialogLook.h"

#include "app/resource.h"

#include <cstring>

BOOL LoadDialogBackground(CBitmap &bitmap)
{
    return bitmap.Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_DIALOG_BACKGROUND)));
}

void PaintDialogBackground(CWnd &dialog, CDC &dc, CBitmap &bitmap)
{
    CRect client;
    dialog.GetClientRect(&client);
    // The plain fill comes first, since the picture is drawn once and may not cover the whole
    // client area.
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    if (bitmap.m_hObject == NULL)
        return;
    BITMAP size;
    bitmap.GetBitmap(&size);
    CDC picture;
    picture.CreateCompatibleDC(&dc);
    CBitmap *previous = picture.SelectObject(&bitmap);
    dc.BitBlt(0, 0, size.bmWidth, size.bmHeight, &picture, 0, 0, SRCCOPY);
    if (previous != NULL)
        picture.SelectObject(previous);
}

void SetDialogTitleFont(CWnd &title, CFont &font)
{
    // Starting from the title's current font keeps its other attributes, such as the character
    // set.
    LOGFONTA face;
    std::memset(&face, 0, sizeof face);
    CFont *current = CFont::FromHandle(title.GetFont());
    if (current != NULL && current->m_hObject != NULL)
        current->GetLogFont(&face);
    face.lfHeight = 13;
    face.lfWidth = 0;
    face.lfWeight = FW_BOLD;
    std::strcpy(face.lfFaceName, "Tahoma");
    // The font object must be empty before it can take a new handle.
    font.DeleteObject();
    font.CreateFontIndirect(&face);
    title.SetFont(font);
}

HBRUSH TransparentText(CDC &dc, COLORREF colour)
{
    dc.SetTextColor(colour);
    dc.SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
}
