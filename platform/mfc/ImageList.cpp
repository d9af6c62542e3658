/*
 * Wraps an image list handle in an object that is entered in the thread's handle map. Both Create
 * overloads end in Attach, which stores the handle and adds the entry, and DeleteImageList goes
 * through Detach, which undoes both before the list is destroyed.
 */
#include "ThreadState.h"

#include <afxcmn.h>

#include <utility>

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList *CImageList::FromHandle(HIMAGELIST hImageList)
{
    return mfc::thread_state().image_lists.from_handle(hImageList);
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    return Create(MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask);
}

// The bitmap comes from the application's resource module and is cut into images cx wide. A failed
// load yields a null handle, which Attach turns into FALSE.
BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask)
{
    return Attach(ImageList_LoadBitmap(AfxGetResourceHandle(), lpszBitmapID, cx, nGrow, crMask));
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    if (!hImageList || m_hImageList)
        return FALSE;
    m_hImageList = hImageList;
    mfc::thread_state().image_lists.add(hImageList, this);
    return TRUE;
}

// Empties the object first and then removes the map entry; the caller receives a list that still
// exists.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST hImageList = std::exchange(m_hImageList, nullptr);
    if (hImageList)
        mfc::thread_state().image_lists.remove(hImageList);
    return hImageList;
}

BOOL CImageList::DeleteImageList()
{
    HIMAGELIST hImageList = Detach();
    return hImageList ? ImageList_Destroy(hImageList) : FALSE;
}
