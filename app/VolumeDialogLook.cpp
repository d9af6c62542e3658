#include "app/VolumeDialogLook.h"

#include "app/resource.h"

#include <algorithm>
#include <cstring>

static const COLORREF BlueText = RGB(0, 128, 255);
static const COLORREF BlackText = RGB(0, 0, 0);
static const LONG TitleHeight = 13;
static const LONG TitleWeight = 700;

void CVolumeDialogLook::Apply(CDialog &dialog)
{
    m_Background.Attach(LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_DIALOG_BACKGROUND)));
    CWnd *title = dialog.GetDlgItem(IDC_DIALOG_TITLE);
    if (title == NULL)
        return;
    LOGFONTA font;
    memset(&font, 0, sizeof font);
    HFONT current = title->GetFont();
    if (current != NULL)
        GetObjectA(current, sizeof font, &font);
    font.lfWeight = TitleWeight;
    font.lfHeight = TitleHeight;
    font.lfWidth = 0;
    strncpy(font.lfFaceName, "Tahoma", LF_FACESIZE - 1);
    m_TitleFont.CreateFontIndirect(&font);
    title->SetFont(static_cast<HFONT>(m_TitleFont.m_hObject));
}

static BOOL Contains(std::initializer_list<int> ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

HBRUSH CVolumeDialogLook::ControlColor(CDC *pDC, CWnd *pWnd, HBRUSH defaultBrush, std::initializer_list<int> blueIds,
                                       std::initializer_list<int> blackIds) const
{
    int id = pWnd->GetDlgCtrlID();
    COLORREF colour;
    if (Contains(blueIds, id))
        colour = BlueText;
    else if (id == IDC_DIALOG_TITLE || id == static_cast<WORD>(IDC_STATIC) || Contains(blackIds, id))
        colour = BlackText;
    else
        return defaultBrush;
    pDC->SetTextColor(colour);
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
}

BOOL CVolumeDialogLook::EraseBackground(CWnd &dialog, CDC *pDC)
{
    RECT client;
    dialog.GetClientRect(&client);
    pDC->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    if (m_Background.m_hObject == NULL)
        return TRUE;
    BITMAP picture;
    m_Background.GetBitmap(&picture);
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    CBitmap *previous = memory.SelectObject(&m_Background);
    pDC->BitBlt(0, 0, picture.bmWidth, picture.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
    return TRUE;
}
