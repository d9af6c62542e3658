/*
 * Turns choices in a tree into calls on the right pane. A selection made by the user or by the
 * Select methods arrives at OnSelChanging, which finds the view by the item's text. The item
 * handles are NULL until OnInitDialog has inserted the items, and until then the Select methods do
 * nothing. A one-shot flag lets the tree unfold while it is set up and keeps it unfolded
 * afterwards.
 */
#include "app/DlgLeft.h"

#include "app/DlgRight.h"
#include "app/FrameAccelerators.h"
#include "app/ResourceText.h"
#include "app/resource.h"

#include <afxgdi.h>
#include <afximagelist.h>

BEGIN_MESSAGE_MAP(CDlgLeft, CDialog)
ON_NOTIFY(TVN_SELCHANGINGA, IDC_VIEW_TREE, OnSelChanging)
ON_NOTIFY(TVN_ITEMEXPANDINGA, IDC_VIEW_TREE, OnItemExpanding)
ON_NOTIFY(NM_RCLICK, IDC_VIEW_TREE, OnIgnoredNotice)
ON_NOTIFY(TVN_GETDISPINFOA, IDC_VIEW_TREE, OnIgnoredNotice)
ON_NOTIFY(NM_SETFOCUS, IDC_VIEW_TREE, OnIgnoredNotice)
END_MESSAGE_MAP()

// The tree's pictures in the order of its items.
static const UINT TreeBitmaps[] = {IDB_TREE_ROOT,       IDB_TREE_DRIVES, IDB_TREE_MOUNTED, IDB_TREE_VOLUMES,
                                   IDB_TREE_REGISTERED, IDB_TREE_SEARCH};

CDlgLeft::CDlgLeft(CWnd *pParent)
    : CDialog(IDD_LEFT_PANE, pParent), m_ExpandOnce(FALSE), m_DriveList(NULL), m_MountedList(NULL),
      m_VolumeList(NULL), m_RegisteredList(NULL), m_Search(NULL), m_Right(NULL), m_Frame(NULL), m_Accelerators(NULL)
{
}

void CDlgLeft::SetFrameAccelerators(HWND frame, HACCEL accelerators)
{
    m_Frame = frame;
    m_Accelerators = accelerators;
}

void CDlgLeft::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VIEW_TREE, m_Tree);
}

BOOL CDlgLeft::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Each first expansion sends a notice to OnItemExpanding, which uses up the flag. The root's
    // expansion clears it, so it is set again for the drive list's; after that it is FALSE, and
    // later attempts to fold or unfold are refused.
    m_ExpandOnce = TRUE;
    FillImages();
    InsertItems();
    // The root's handle is not kept in a member, so it is fetched as the parent of the drive list.
    HTREEITEM root = m_Tree.GetParentItem(m_DriveList);
    m_Tree.Expand(root, TVE_EXPAND);
    m_ExpandOnce = TRUE;
    m_Tree.Expand(m_DriveList, TVE_EXPAND);
    m_Tree.SelectItem(m_DriveList);
    m_Tree.SetFocus();
    SelectDriveList();
    return TRUE;
}

// The list goes with the tree: once detached, the tree frees it with itself.
void CDlgLeft::FillImages()
{
    CImageList images;
    images.Create(16, 16, ILC_COLOR16, 1, 0);
    for (UINT id : TreeBitmaps) {
        HBITMAP picture = static_cast<HBITMAP>(
            LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        // The local CBitmap takes over the loaded picture and deletes it at the end of the pass.
        // The image list has its own copy by then.
        CBitmap bitmap;
        bitmap.Attach(picture);
        images.Add(&bitmap, static_cast<CBitmap *>(NULL));
    }
    m_Tree.SetImageList(&images, TVSIL_NORMAL);
    // Without this the local object's destructor would destroy the list just given to the tree.
    images.Detach();
}

void CDlgLeft::InsertItems()
{
    // The image numbers are positions in TreeBitmaps, given twice for the normal and the selected
    // state. Search, for example, uses 5, the last picture, so a change of order there must be
    // made here too.
    HTREEITEM root = m_Tree.InsertItem(ResourceText(IDS_TREE_ROOT), 0, 0, TVI_ROOT, TVI_LAST);
    m_DriveList = m_Tree.InsertItem(ResourceText(IDS_TREE_DRIVES), 1, 1, root, TVI_LAST);
    m_MountedList = m_Tree.InsertItem(ResourceText(IDS_TREE_MOUNTED), 2, 2, m_DriveList, TVI_LAST);
    m_VolumeList = m_Tree.InsertItem(ResourceText(IDS_TREE_VOLUMES), 3, 3, m_DriveList, TVI_LAST);
    m_RegisteredList = m_Tree.InsertItem(ResourceText(IDS_TREE_REGISTERED), 4, 4, root, TVI_LAST);
    m_Search = m_Tree.InsertItem(ResourceText(IDS_TREE_SEARCH), 5, 5, root, TVI_LAST);
}

void CDlgLeft::SelectIfPresent(HTREEITEM item)
{
    if (item)
        m_Tree.SelectItem(item);
}

void CDlgLeft::SelectDriveList() { SelectIfPresent(m_DriveList); }
void CDlgLeft::SelectMountedList() { SelectIfPresent(m_MountedList); }
void CDlgLeft::SelectVolumeList() { SelectIfPresent(m_VolumeList); }
void CDlgLeft::SelectRegisteredList() { SelectIfPresent(m_RegisteredList); }
void CDlgLeft::SelectSearch() { SelectIfPresent(m_Search); }

// The item's text names its view; the root's names none, and the root is never selected.
void CDlgLeft::OnSelChanging(NMHDR *pNMHDR, LRESULT *pResult)
{
    const auto *change = reinterpret_cast<const NMTREEVIEWA *>(pNMHDR);
    CString text = m_Tree.GetItemText(change->itemNew.hItem);
    *pResult = 0;
    // Before a right pane is set the selection goes ahead without showing a view.
    if (!m_Right)
        return;
    // The captions are compared with the same resources InsertItems used. They must differ from
    // one another, or the first match would win. The view is switched while the selection is still
    // changing; a result of 1 at the end refuses the change.
    if (text == ResourceText(IDS_TREE_DRIVES))
        m_Right->ShowOverview();
    else if (text == ResourceText(IDS_TREE_MOUNTED))
        m_Right->ShowMountedDrives();
    else if (text == ResourceText(IDS_TREE_VOLUMES))
        m_Right->ShowVolumeList();
    else if (text == ResourceText(IDS_TREE_REGISTERED))
        m_Right->ShowRegisteredDrives();
    else if (text == ResourceText(IDS_TREE_SEARCH))
        m_Right->ShowSearchResults();
    *pResult = text == ResourceText(IDS_TREE_ROOT) ? 1 : 0;
}

// A nonzero result stops the tree from expanding or collapsing the item.
void CDlgLeft::OnItemExpanding(NMHDR *, LRESULT *pResult)
{
    *pResult = m_ExpandOnce ? 0 : 1;
    m_ExpandOnce = FALSE;
}

void CDlgLeft::OnIgnoredNotice(NMHDR *, LRESULT *pResult)
{
    *pResult = 0;
}

BOOL CDlgLeft::PreTranslateMessage(MSG *pMsg)
{
    // The frame's accelerators are tried first, before the dialog's own key handling can use up
    // the key.
    if (OfferToFrameAccelerators(pMsg, m_Frame, m_Accelerators))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}
