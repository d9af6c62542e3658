/*
 * Loads the picture and title font once at dialog start, then uses them to answer the colour and
 * erase messages. The object must live as long as its dialog, because the title control keeps
 * using the font held here.
 */
#include "app/VolumeDialogLook.h"

#include "app/DialogLook.h"
#include "app/resource.h"

#include <algorithm>

void CVolumeDialogLook::Apply(CDialog &dialog)
{
    LoadDialogBackground(m_Background);
    CWnd *title = dialog.GetDlgItem(IDC_DIALOG_TITLE);
    if (title != NULL)
        SetDialogTitleFont(*title, m_TitleFont);
}

// A label's id is -1 from an extended template and its low word, 0xFFFF, from a plain one.
static BOOL IsLabel(int id)
{
    return id == IDC_STATIC || id == static_cast<WORD>(IDC_STATIC);
}

static BOOL Contains(std::initializer_list<int> ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

HBRUSH CVolumeDialogLook::ControlColor(CDC *pDC, CWnd *pWnd, HBRUSH defaultBrush, std::initializer_list<int> blueIds,
                                       std::initializer_list<int> blackIds) const
{
    int id = pWnd->GetDlgCtrlID();
    // Blue is tested first, so an id in both lists comes out blue.
    if (Contains(blueIds, id))
        return TransparentText(*pDC, DIALOG_BUTTON_TEXT_COLOUR);
    if (id == IDC_DIALOG_TITLE || IsLabel(id) || Contains(blackIds, id))
        return TransparentText(*pDC, RGB(0, 0, 0));
    return defaultBrush;
}

BOOL CVolumeDialogLook::EraseBackground(CWnd &dialog, CDC *pDC)
{
    PaintDialogBackground(dialog, *pDC, m_Background);
    return TRUE;
}
