// The thread's handle maps as the classes see them.
#include "ThreadState.h"

using mfc::thread_state;

// Gives the object that stands for the window on this thread, a temporary one if none is attached.
// Such a pointer is for short use, because DeleteTempMap discards it.
CWnd *CWnd::FromHandle(HWND hWnd)
{
    return thread_state().windows.from_handle(hWnd);
}

// Looks only among attached objects, so it suits callers that must know whether a real object
// exists.
CWnd *CWnd::FromHandlePermanent(HWND hWnd)
{
    return thread_state().windows.find_permanent(hWnd);
}

// Clears the temporaries of all eight maps together. Pointers from FromHandle must not be kept
// across this call.
void CWnd::DeleteTempMap()
{
    auto &state = thread_state();
    state.windows.delete_temporaries();
    state.dcs.delete_temporaries();
    state.menus.delete_temporaries();
    state.pens.delete_temporaries();
    state.brushes.delete_temporaries();
    state.fonts.delete_temporaries();
    state.bitmaps.delete_temporaries();
    state.image_lists.delete_temporaries();
}

// On success the map leads from the window back to this object. A null handle, or an object that
// already has a window, is refused and the map stays as it was.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd)
        return FALSE;
    m_hWnd = hWndNew;
    thread_state().windows.add(hWndNew, this);
    return TRUE;
}

// The map entry goes together with the handle, so that a later window given the same handle value
// is not taken for this object. The window itself is not destroyed.
HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd)
        thread_state().windows.remove(hWnd);
    m_hWnd = nullptr;
    return hWnd;
}

CDC *CDC::FromHandle(HDC hDC)
{
    return thread_state().dcs.from_handle(hDC);
}

// Maps are kept per thread, so the entry is visible only to lookups made on the attaching thread.
BOOL CDC::Attach(HDC hDC)
{
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = hDC;
    thread_state().dcs.add(hDC, this);
    return TRUE;
}

// Gives the context back undeleted, and the caller becomes responsible for it. DeleteDC and
// ~CPaintDC both depend on this.
HDC CDC::Detach()
{
    HDC hDC = m_hDC;
    if (hDC)
        thread_state().dcs.remove(hDC);
    m_hDC = nullptr;
    return hDC;
}

CPen *CPen::FromHandle(HPEN hPen)
{
    return thread_state().pens.from_handle(hPen);
}

CBrush *CBrush::FromHandle(HBRUSH hBrush)
{
    return thread_state().brushes.from_handle(hBrush);
}

CFont *CFont::FromHandle(HFONT hFont)
{
    return thread_state().fonts.from_handle(hFont);
}

CBitmap *CBitmap::FromHandle(HBITMAP hBitmap)
{
    return thread_state().bitmaps.from_handle(hBitmap);
}

CMenu *CMenu::FromHandle(HMENU hMenu)
{
    return thread_state().menus.from_handle(hMenu);
}
