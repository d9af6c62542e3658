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

static BOOL Contains(std::initializer_list<int> ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

HBRUSH CVolumeDialogLook::ControlColor(CDC *pDC, CWnd *pWnd, HBRUSH defaultBrush, std::initializer_list<int> blueIds,
                                       std::initializer_list<int> blackIds) const
{
    int id = pWnd->GetDlgCtrlID();
    if (Contains(blueIds, id))
        return TransparentText(*pDC, DIALOG_BUTTON_TEXT_COLOUR);
    if (id == IDC_DIALOG_TITLE || id == static_cast<WORD>(IDC_STATIC) || Contains(blackIds, id))
        return TransparentText(*pDC, RGB(0, 0, 0));
    return defaultBrush;
}

BOOL CVolumeDialogLook::EraseBackground(CWnd &dialog, CDC *pDC)
{
    PaintDialogBackground(dialog, *pDC, m_Background);
    return TRUE;
}
