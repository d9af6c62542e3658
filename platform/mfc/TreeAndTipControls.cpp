// The framework's classes of the tree view, extended combo box, animation and tool tip controls.
#include <afxcmn.h>

#include <cstring>
#include <vector>

// Wraps the messages of tree view and tool tip controls in typed calls. A tree call fills a zeroed
// item structure whose mask names the fields in play, then hands it to the overload that takes the
// structure; nothing is cached here, so the control stays the one holder of its items. A call
// about a tool gets its TTTOOLINFOA from ToolOf, which turns a window and an id into the pair the
// control knows the tool by. Changing, reading or deleting a tool therefore needs the same pWnd
// and nIDTool that AddTool was given.
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CComboBoxEx, CWnd)
IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

// The longest item text CTreeCtrl::GetItemText reads back.
constexpr int tree_text_room = 1024;
// A tip's text as TTM_GETTEXT gives it.
constexpr int tip_text_room = 1024;

} // namespace

// nMask decides which of the other values count: an image index passed without TVIF_IMAGE is
// ignored by the control.
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTA insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    insert.item.mask = nMask;
    // The structure serves reading and writing alike, so its text pointer is not const; on
    // insertion the control just reads through it.
    insert.item.pszText = const_cast<LPSTR>(lpszItem);
    insert.item.iImage = nImage;
    insert.item.iSelectedImage = nSelectedImage;
    insert.item.state = nState;
    insert.item.stateMask = nStateMask;
    insert.item.lParam = lParam;
    return InsertItem(&insert);
}

// Longer text comes back cut: 1024 places hold 1023 characters and the closing null. A failed read
// gives an empty string, the same as an item without text.
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    std::vector<char> text(tree_text_room);
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = text.data();
    item.cchTextMax = tree_text_room;
    return GetItem(&item) ? CString(text.data()) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return SetItem(&item);
}

// Zero means either a failed read or a stored zero, and the caller can't tell which.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEMA item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TVITEMA item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int &nImage, int &nSelectedImage) const
{
    TVITEMA item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hItem;
    // On failure both outputs keep the values the caller had in them.
    if (!GetItem(&item))
        return FALSE;
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    TVITEMA item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = hItem;
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    return SetItem(&item);
}

// The bits named in nStateMask change and the others stay: nState 0 with nStateMask TVIS_BOLD
// takes the bold away and leaves a selection alone.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    TVITEMA item{};
    item.mask = TVIF_STATE;
    item.hItem = hItem;
    item.state = nState;
    item.stateMask = nStateMask;
    return SetItem(&item);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEMA item{};
    item.mask = TVIF_CHILDREN;
    item.hItem = hItem;
    return GetItem(&item) && item.cChildren != 0;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT *pFlags) const
{
    TVHITTESTINFO info{};
    info.pt = pt;
    HTREEITEM found = HitTest(&info);
    // The flags are given even when no item was found, since they then tell where the point lay.
    if (pFlags)
        *pFlags = info.flags;
    return found;
}

// TVM_GETITEMRECT takes the item in the rectangle it fills.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    static_assert(sizeof(HTREEITEM) <= sizeof(RECT));
    // The handle's bytes go to the start of the caller's rectangle and are overwritten by the
    // answer. After a failure lpRect may still hold the handle, so its contents count just when
    // the result is nonzero.
    std::memcpy(lpRect, &hItem, sizeof hItem);
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, bTextOnly, reinterpret_cast<LPARAM>(lpRect)));
}

BOOL CToolTipCtrl::Create(CWnd *pParentWnd, DWORD dwStyle)
{
    // TTS_NOPREFIX keeps an ampersand in a tip's text from being taken as a prefix mark.
    return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | dwStyle, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr,
                    nullptr);
}

// A tool without an id stands for the whole window, which its parent hears of; one with an
// id is a part of the window itself.
TTTOOLINFOA CToolTipCtrl::ToolOf(CWnd *pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    if (nIDTool == 0) {
        info.hwnd = ::GetParent(pWnd->GetSafeHwnd());
        // This flag tells the control to read uId as a window handle, so the tool covers that
        // window without a rectangle.
        info.uFlags = TTF_IDISHWND;
        info.uId = reinterpret_cast<UINT_PTR>(pWnd->GetSafeHwnd());
    } else {
        info.hwnd = pWnd->GetSafeHwnd();
        info.uId = nIDTool;
    }
    return info;
}

BOOL CToolTipCtrl::AddTool(CWnd *pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TTTOOLINFOA info = ToolOf(pWnd, nIDTool);
    info.lpszText = const_cast<LPSTR>(lpszText);
    // The instance matters when lpszText is a resource id: the control loads the string from
    // there.
    info.hinst = AfxGetResourceHandle();
    if (lpRectTool)
        info.rect = *lpRectTool;
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

BOOL CToolTipCtrl::AddTool(CWnd *pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    // The id becomes a pointer with a zero high part, which is how the control tells it from the
    // address of real text.
    return AddTool(pWnd, MAKEINTRESOURCEA(nIDText), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd *pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOA info = ToolOf(pWnd, nIDTool);
    SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd *pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOA info = ToolOf(pWnd, nIDTool);
    info.lpszText = const_cast<LPSTR>(lpszText);
    info.hinst = AfxGetResourceHandle();
    SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd *pWnd, UINT_PTR nIDTool)
{
    UpdateTipText(MAKEINTRESOURCEA(nIDText), pWnd, nIDTool);
}

void CToolTipCtrl::GetText(CString &str, CWnd *pWnd, UINT_PTR nIDTool) const
{
    // The buffer starts zeroed, so str ends up empty if the control writes nothing.
    std::vector<char> text(tip_text_room);
    TTTOOLINFOA info = ToolOf(pWnd, nIDTool);
    info.lpszText = text.data();
    SendMessage(TTM_GETTEXTA, tip_text_room, reinterpret_cast<LPARAM>(&info));
    str = text.data();
}
