// CListCtrl's and CHeaderCtrl's calls that do more than pass a message on.
#include "ThreadState.h"

#include <afxcmn.h>

// Most calls here pack their arguments into a zeroed structure and send one message, so whatever
// the caller did not give reaches the control as zero.
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {

// The position of a selected item is its index plus one, so that no position is null.
POSITION position_of(int index)
{
    return index < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<INT_PTR>(index) + 1);
}

// Undoes position_of: position 1 is index 0, and a null position becomes -1, the value that starts
// a search at the top.
int index_of(POSITION position)
{
    return static_cast<int>(reinterpret_cast<INT_PTR>(position)) - 1;
}

// Fills every field whatever the mask says; the control reads only those that nMask names, so
// callers pass zeros for the rest.
LVITEM item_of(UINT nMask, int nItem, int nSubItem, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
               LPARAM lParam)
{
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    // The structure serves both reading and writing and so wants a writable pointer; the control
    // does not write through it when an item is inserted or set.
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return item;
}

} // namespace

// A null pImageList takes the header's list away. The list that was in use before is returned, and
// it is not destroyed here.
CImageList *CHeaderCtrl::SetImageList(CImageList *pImageList)
{
    auto previous = reinterpret_cast<HIMAGELIST>(
        SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr)));
    return CImageList::FromHandle(previous);
}

CImageList *CHeaderCtrl::GetImageList() const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST)));
}

void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// Owner drawing arrives as a message reflected from the parent. It goes to DrawItem, which derived
// classes override, and other messages go on to CWnd.
BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    *pResult = TRUE;
    return TRUE;
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    if (!CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // Has to follow creation, since both the style and the font are asked of the window.
    MeasureRowsAgain();
    return TRUE;
}

// A fixed owner-drawn list measures its rows again when its font is set, as Windows does.
void CListCtrl::MeasureRowsAgain()
{
    if (GetStyle() & LVS_OWNERDRAWFIXED)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()), FALSE);
}

// A width of -1 leaves the column as wide as Windows makes it; a sub-item of -1 is the column's own.
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN column{};
    column.mask = LVCF_FMT | LVCF_TEXT;
    column.fmt = nFormat;
    column.pszText = const_cast<LPSTR>(lpszColumnHeading);
    // The mask bit is set only together with its field, because a zero width sent with LVCF_WIDTH
    // would be taken as a real width.
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

// With iCount at -1 the header's column count is used, so piArray must have room for that many
// entries. A control without a header counts as having none.
BOOL CListCtrl::GetColumnOrderArray(int *piArray, int iCount) const
{
    if (iCount == -1)
        iCount = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNORDERARRAY, iCount, reinterpret_cast<LPARAM>(piArray)));
}

// An attached header object is preferred, so that a derived header class keeps its own behaviour.
CHeaderCtrl *CListCtrl::GetHeaderCtrl() const
{
    auto header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!header)
        return nullptr;
    if (CWnd *permanent = CWnd::FromHandlePermanent(header))
        return static_cast<CHeaderCtrl *>(permanent);
    // The header's temporary object is a plain CWnd; its calls are CHeaderCtrl's messages, which
    // need nothing of the object but its handle.
    return static_cast<CHeaderCtrl *>(CWnd::FromHandle(header));
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

// The other text overloads end here. The sub-item is fixed at 0, since an insertion makes a whole
// row; further columns are filled with SetItem or SetItemText.
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam)
{
    LVITEM item = item_of(nMask, nItem, 0, lpszItem, nImage, nState, nStateMask, lParam);
    return InsertItem(&item);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam)
{
    LVITEM item = item_of(nMask, nItem, nSubItem, lpszItem, nImage, nState, nStateMask, lParam);
    return SetItem(&item);
}

// The row travels in the message's first parameter, so iItem is left at zero, and this message
// needs no mask.
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, nItem, reinterpret_cast<LPARAM>(&item)));
}

// Read in growing buffers until the text fits with room to spare.
CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    for (int room = 256;; room *= 2) {
        CString text;
        LPSTR buffer = text.GetBuffer(room);
        int length = GetItemText(nItem, nSubItem, buffer, room);
        // Sets the string's length to what was copied, and must come before the string is
        // returned.
        text.ReleaseBuffer(length);
        // A full buffer cannot be told from a cut text. With room for 256, a length of 255 may be
        // either, so the text is read again with 512; a length of 254 is surely complete.
        if (length < room - 1)
            return text;
    }
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXTA, nItem, reinterpret_cast<LPARAM>(&item)));
}

// Only LVIF_PARAM is in the mask, so the text, image and state passed as empty values leave the
// item's own untouched.
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    // Zeroed so that a query which fills in nothing, such as one for a missing row, gives 0. That
    // looks the same as a stored 0.
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}

// Only the bits in nMask change. A state of 0 with LVIS_SELECTED as the mask deselects the row and
// leaves its focus alone.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEM item{};
    item.state = nState;
    item.stateMask = nMask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, nItem, reinterpret_cast<LPARAM>(&item)));
}

// Searching after -1 includes row 0. With nothing selected the result is null, which ends the
// caller's loop before it starts.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    return position_of(GetNextItem(-1, LVNI_SELECTED));
}

// Returns the row that pos stands for and moves pos to the next selected one. With rows 2 and 5
// selected, pos starts at 3; the first call returns 2 and sets 6, the second returns 5 and sets
// null. The next row is found before returning, so the caller may deselect the returned row, but
// deleting it shifts the rows that pos counts.
int CListCtrl::GetNextSelectedItem(POSITION &pos) const
{
    int index = index_of(pos);
    pos = position_of(GetNextItem(index, LVNI_SELECTED));
    return index;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    // The message takes the wanted part of the item in the left field and then overwrites the
    // rectangle with its answer.
    lpRect->left = static_cast<LONG>(nCode);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, nItem, reinterpret_cast<LPARAM>(lpRect)));
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect &ref) const
{
    // Here too the rectangle carries the question in: the sub-item in top and the wanted area in
    // left.
    ref.top = iSubItem;
    ref.left = nArea;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, iItem, reinterpret_cast<LPARAM>(&ref)));
}

// pFlags may be null when only the row matters. The flags tell which part was hit, or on which
// side the point missed.
int CListCtrl::HitTest(CPoint pt, UINT *pFlags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    int found = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return found;
}

// nImageListType chooses which of the control's lists is replaced, such as the large or the small
// icons.
CImageList *CListCtrl::SetImageList(CImageList *pImageList, int nImageListType)
{
    auto previous = reinterpret_cast<HIMAGELIST>(SendMessage(
        LVM_SETIMAGELIST, nImageListType, reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr)));
    return CImageList::FromHandle(previous);
}

CImageList *CListCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, nImageList)));
}

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

void CListCtrl::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        // The handler answers by changing the structure in place, which is how the row height gets
        // back to the control.
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    default:
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    *pResult = TRUE;
    return TRUE;
}
