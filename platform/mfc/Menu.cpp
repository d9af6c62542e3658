// CMenu's calls that do more than forward one menu call, and its place in the handle map.
#include "ThreadState.h"

#include <vector>

using mfc::thread_state;

// Attach and Detach keep the handle and its map entry in step, and the loading and destroying
// calls go through them.
IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

// Lets callers pass no bitmap at all, which reaches the menu calls as a null handle.
HBITMAP bitmap_of(const CBitmap *bitmap)
{
    return bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr;
}

} // namespace

CMenu *CMenu::FromHandle(HMENU hMenu)
{
    return thread_state().menus.from_handle(hMenu);
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (!hMenu || m_hMenu)
        return FALSE;
    m_hMenu = hMenu;
    thread_state().menus.add(hMenu, this);
    return TRUE;
}

// The menu survives, and the caller becomes responsible for destroying it unless a window or
// another menu owns it.
HMENU CMenu::Detach()
{
    HMENU hMenu = m_hMenu;
    if (hMenu)
        thread_state().menus.remove(hMenu);
    m_hMenu = nullptr;
    return hMenu;
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CMenu::DestroyMenu()
{
    // Detaching first means that the map never holds the handle of a destroyed menu.
    HMENU hMenu = Detach();
    return hMenu ? ::DestroyMenu(hMenu) : FALSE;
}

// With MF_BITMAP the text argument carries a bitmap handle instead of a string. The menu does not
// own the bitmap, so it must outlive its use there.
BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap *pBmp)
{
    return ::AppendMenuA(m_hMenu, nFlags | MF_BITMAP, nIDNewItem, reinterpret_cast<LPCSTR>(bitmap_of(pBmp)));
}

BOOL CMenu::SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap *pBmpUnchecked, const CBitmap *pBmpChecked)
{
    return ::SetMenuItemBitmaps(m_hMenu, nPosition, nFlags, bitmap_of(pBmpUnchecked), bitmap_of(pBmpChecked));
}

int CMenu::GetMenuString(UINT nIDItem, CString &rString, UINT nFlags) const
{
    // Without a buffer the call only measures. The text "Open" gives 4, so 5 bytes are set aside
    // for it and its terminator. A missing item gives 0, and rString ends up empty.
    int length = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    std::vector<char> text(static_cast<size_t>(length) + 1);
    length = ::GetMenuStringA(m_hMenu, nIDItem, text.data(), static_cast<int>(text.size()), nFlags);
    rString = CString(text.data(), length);
    return length;
}

// With TPM_RETURNCMD in nFlags the result is the chosen command's identifier, or 0 if none was
// chosen, not just success.
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd *pWnd, LPCRECT lpRect) const
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd->GetSafeHwnd(), lpRect);
}
