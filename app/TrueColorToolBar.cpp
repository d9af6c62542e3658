/*
 * Gives a toolbar 32-bit image lists cut from bitmaps and shows other hot images while the left
 * button is down. LoadTrueColorImages comes first, as it stores the button width that
 * SetPressedImages needs. Pressing the button puts the pressed list in the hot list's place, and
 * releasing it puts the hot list back.
 */
#include "app/TrueColorToolBar.h"

#include <commctrl.h>

BEGIN_MESSAGE_MAP(CTrueColorToolBar, CToolBar)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

CTrueColorToolBar::CTrueColorToolBar() : m_ButtonWidth(0), m_HotImages(NULL), m_PressedImages(NULL) {}

// The control keeps the lists it shows; the two hot lists are ours to free, whichever it holds.
CTrueColorToolBar::~CTrueColorToolBar()
{
    if (m_HotImages != NULL)
        ImageList_Destroy(m_HotImages);
    if (m_PressedImages != NULL)
        ImageList_Destroy(m_PressedImages);
}

HIMAGELIST CTrueColorToolBar::MakeImageList(UINT bitmapId, int buttonWidth)
{
    // Loading as a DIB section makes GetObjectA supply a pointer to the pixels, which the
    // transparent colour is read from.
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP,
                                                        0, 0, LR_DEFAULTSIZE | LR_CREATEDIBSECTION));
    if (bitmap == NULL)
        return NULL;
    DIBSECTION section = {};
    HIMAGELIST list = NULL;
    // The width test also guards the division below.
    if (::GetObjectA(bitmap, sizeof section, &section) != 0 && buttonWidth > 0) {
        // A strip 160 pixels wide with 16-pixel buttons holds 10 images; one narrower than a
        // button gives 0, and no list is returned.
        int count = section.dsBm.bmWidth / buttonWidth;
        // The first pixel in memory, its bytes blue, green and red, is the transparent colour.
        const BYTE *first = static_cast<const BYTE *>(section.dsBm.bmBits);
        COLORREF transparent = first != NULL ? RGB(first[2], first[1], first[0]) : RGB(255, 0, 255);
        list = ImageList_Create(buttonWidth, section.dsBm.bmHeight, ILC_COLOR32 | ILC_MASK, count, 0);
        // A list that could not be filled is destroyed, so the caller gets a usable list or NULL.
        // The images are copied into the list, which is why the bitmap can be deleted afterwards.
        if (list != NULL && (count == 0 || ImageList_AddMasked(list, bitmap, transparent) < 0)) {
            ImageList_Destroy(list);
            list = NULL;
        }
    }
    ::DeleteObject(bitmap);
    return list;
}

BOOL CTrueColorToolBar::SetImageListFromBitmap(UINT toolbarMessage, UINT bitmapId, int buttonWidth)
{
    HIMAGELIST list = MakeImageList(bitmapId, buttonWidth);
    if (list == NULL)
        return FALSE;
    HIMAGELIST previous = reinterpret_cast<HIMAGELIST>(SendMessage(toolbarMessage, 0, reinterpret_cast<LPARAM>(list)));
    // The control hands back the list it held without freeing it. It is destroyed here unless a
    // member refers to it, since the button handlers use those lists.
    if (previous != NULL && previous != m_HotImages && previous != m_PressedImages)
        ImageList_Destroy(previous);
    // The hot list is remembered because OnLButtonUp has to restore it.
    if (toolbarMessage == TB_SETHOTIMAGELIST)
        m_HotImages = list;
    return TRUE;
}

// An id of 0 skips the hot or disabled list. The first failure ends the loading, and lists set
// before it stay in the control.
BOOL CTrueColorToolBar::LoadTrueColorImages(int buttonWidth, UINT normalBitmap, UINT hotBitmap, UINT disabledBitmap)
{
    m_ButtonWidth = buttonWidth;
    if (!SetImageListFromBitmap(TB_SETIMAGELIST, normalBitmap, buttonWidth))
        return FALSE;
    if (hotBitmap != 0 && !SetImageListFromBitmap(TB_SETHOTIMAGELIST, hotBitmap, buttonWidth))
        return FALSE;
    if (disabledBitmap != 0 && !SetImageListFromBitmap(TB_SETDISABLEDIMAGELIST, disabledBitmap, buttonWidth))
        return FALSE;
    return TRUE;
}

void CTrueColorToolBar::SetPressedImages(UINT pressedBitmap)
{
    // A list once loaded is kept, and later calls change nothing. Before LoadTrueColorImages the
    // width is 0, so MakeImageList returns NULL.
    if (m_PressedImages == NULL)
        m_PressedImages = MakeImageList(pressedBitmap, m_ButtonWidth);
}

void CTrueColorToolBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_PressedImages != NULL)
        SendMessage(TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(m_PressedImages));
    // The message goes on to the control's own procedure with the right-button flag removed, so a
    // right button held at the same time does not show.
    DefWindowProc(WM_LBUTTONDOWN, nFlags & ~MK_RBUTTON, MAKELPARAM(point.x, point.y));
}

void CTrueColorToolBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_HotImages != NULL)
        SendMessage(TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(m_HotImages));
    DefWindowProc(WM_LBUTTONUP, nFlags & ~MK_RBUTTON, MAKELPARAM(point.x, point.y));
}

// The right button has no effect on the toolbar.
void CTrueColorToolBar::OnRButtonDown(UINT, CPoint) {}

// The release is swallowed like the press, so neither half of a right click reaches the control.
void CTrueColorToolBar::OnRButtonUp(UINT, CPoint) {}
