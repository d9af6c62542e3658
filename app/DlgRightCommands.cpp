// The right pane's commands on its selected row: the context menus, saving and deleting volume
// information, unregistering a drive and the drive's properties. Each reads the row's record.
#include "app/DlgRight.h"

#include "app/DlgDrvProperty.h"
#include "app/PaneTexts.h"
#include "app/ResourceText.h"
#include "app/resource.h"
#include "engine/DriveNameAndSerial.h"
#include "engine/RegisteredDrives.h"

#include <afxmenu.h>

#include <cstdlib>

// Positions of the context menus' items.
static const UINT FirstItem = 0;
static const UINT SecondItem = 1;
static const UINT ThirdItem = 2;

// Reads back the decimal text that ShowRegisteredDrives writes with %u. Text without digits, such
// as an empty cell, gives 0.
static DWORD RegisteredSerial(const CString &text)
{
    return static_cast<DWORD>(std::strtoul(text, NULL, 10));
}

// The extension must follow at least one character and match in lower case: "D:\a.qvd" passes,
// ".qvd" alone does not.
static BOOL IsContainerText(const CString &text)
{
    return text.Find(".qvd") > 0;
}

// Picks the menu for a row and sets grayed[] by item position. The view decides first; in the
// remaining views the text of column 0 decides.
UINT CDlgRight::ContextMenuFor(int item, UINT grayed[3]) const
{
    grayed[0] = grayed[1] = grayed[2] = FALSE;
    CString text = m_List.GetItemText(item, 0);
    const PaneRow *row = m_List.RowRecord(item);
    switch (RightPaneView) {
    case VIEW_REGISTERED: {
        // The second item needs the registered drive to be present, which is looked up by the
        // serial in column 1.
        grayed[SecondItem] = !FindDriveBySerial(RegisteredSerial(m_List.GetItemText(item, 1)));
        return IDR_MENU_UNREGISTER;
    }
    case VIEW_SEARCH:
        // A mounted hit loses the first item and any other row the third, so the two are never
        // enabled together.
        if (row && m_DriverClient.IsVolumeMounted(row->path))
            grayed[FirstItem] = TRUE;
        else
            grayed[ThirdItem] = TRUE;
        return IDR_MENU_SEARCH_RESULT;
    default:
        break;
    }
    if (IsContainerText(text)) {
        // A parenthesis after the start grays the first item. Without one, "D:\a.qvd" with its 8
        // characters grays the third.
        if (text.Find('(') > 0)
            grayed[FirstItem] = TRUE;
        else if (text.GetLength() > 3)
            grayed[ThirdItem] = TRUE;
        return IDR_MENU_DELETE_VOLUME;
    }
    CString drive = DriveInParentheses(text);
    // Text that names no drive, such as a blank heading, leaves neither of the first two items
    // usable.
    if (drive.IsEmpty()) {
        grayed[FirstItem] = grayed[SecondItem] = TRUE;
    } else {
        CString volumePath = m_DriverClient.GetMountedVolumePath(drive);
        // The volume mounted on this drive is in the store already, so the second item is grayed.
        if (m_Store.Contains(volumePath))
            grayed[SecondItem] = TRUE;
    }
    return IDR_MENU_SAVE_VOLUME;
}

void CDlgRight::OnContextMenu(CWnd *, CPoint point)
{
    int item = m_List.SelectedRow();
    if (item < 0)
        return;
    UINT grayed[3];
    UINT menuId = ContextMenuFor(item, grayed);
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return;
    CMenu *items = menu.GetSubMenu(0);
    for (UINT position = 0; position < 3; ++position)
        if (grayed[position])
            items->EnableMenuItem(position, MF_BYPOSITION | MF_GRAYED);
    // The pane is the menu's owner, so the chosen command arrives at its own message map.
    items->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CDlgRight::OnSaveVolumeInfo()
{
    const PaneRow *row = SelectedRecord();
    if (m_List.SelectedRow() < 0) {
        AfxMessageBox(IDS_SELECT_MOUNTED_DRIVE);
        return;
    }
    // A search hit is stored by its path alone, with no name or serial, and need not be mounted.
    // The view is not rebuilt, so its row stays until the results are next shown.
    if (RightPaneView == VIEW_SEARCH) {
        if (!row || row->subject != ROW_SEARCH_HIT)
            return;
        if (m_Store.Contains(row->path))
            AfxMessageBox(IDS_VOLUME_INFO_EXISTS);
        else if (m_Store.Add(row->path, NULL, 0))
            AfxMessageBox(IDS_VOLUME_INFO_SAVED);
        return;
    }
    if (RightPaneView != VIEW_OVERVIEW && RightPaneView != VIEW_MOUNTED) {
        AfxMessageBox(IDS_SELECT_MOUNTED_DRIVE);
        return;
    }
    CString root = row && row->subject == ROW_DRIVE ? row->path : CString();
    // The row may be older than the mount state, so the driver client is asked again before
    // anything is stored.
    if (root.IsEmpty() || !m_DriverClient.IsDriveMounted(root)) {
        AfxMessageBox(IDS_SELECT_MOUNTED_DRIVE);
        return;
    }
    SaveMountedVolume(root);
}

void CDlgRight::SaveMountedVolume(const CString &root)
{
    CString volumePath = m_DriverClient.GetMountedVolumePath(root);
    // Add comes first and decides: when it fails, the box says the information exists and no name
    // or serial is written.
    if (!m_Store.Add(volumePath, NULL, 0)) {
        AfxMessageBox(IDS_VOLUME_INFO_EXISTS);
        return;
    }
    CString name;
    DWORD serial = 0;
    // A name and serial are kept just for volumes stored by device path. If they cannot be read,
    // the entry stays without them and the save still counts as done.
    if (IsDevicePath(volumePath) && GetDriveNameAndSerial(root, name, serial))
        m_Store.Update(volumePath, name, serial);
    RefreshView();
    AfxMessageBox(IDS_VOLUME_INFO_SAVED);
}

// The stored path a row stands for: a saved volume's own, or the volume mounted on a drive row's drive.
CString CDlgRight::StoredPathOfRow(const PaneRow &row)
{
    // Headings, separators and registered drives stand for no stored volume; the empty path makes
    // OnDeleteVolumeInfo show its message.
    switch (row.subject) {
    case ROW_SAVED:
    case ROW_SEARCH_HIT:
        return row.path;
    case ROW_DRIVE:
        return m_DriverClient.GetMountedVolumePath(row.path);
    default:
        return CString();
    }
}

void CDlgRight::OnDeleteVolumeInfo()
{
    const PaneRow *row = SelectedRecord();
    CString path = row ? StoredPathOfRow(*row) : CString();
    if (path.IsEmpty() || !m_Store.Contains(path)) {
        AfxMessageBox(IDS_SELECT_SAVED_VOLUME);
        return;
    }
    // A saved row knows its position in the store's path list; for drive rows and search hits -1
    // is passed and the path has to do.
    m_Store.Remove(path, row->subject == ROW_SAVED ? row->index : -1);
    RefreshView();
}

void CDlgRight::UnregisterSelectedDrive()
{
    const PaneRow *row = SelectedRecord();
    // Also reached by the Delete key, so headings and an index past the end of the list are turned
    // away here.
    if (!row || row->subject != ROW_REGISTERED || row->index < 0 || row->index >= RegisteredDriveList::GetCount())
        return;
    // Copied before the box opens, since messages run while it is up and a rebuilt view would
    // replace the row's record.
    int index = row->index;
    if (AfxMessageBox(IDS_CONFIRM_UNREGISTER, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    RegisteredDriveList::RemoveAt(index);
    // Rebuilding numbers the rows afresh, so their indexes match the shortened list again.
    RefreshView();
    // With the list empty and the restriction still on, no registered drive is left to permit, so
    // the user is offered to lift it.
    if (RegisteredDriveList::GetCount() == 0 && RegisteredDriveList::IsPermitOnlyRegistered() &&
        AfxMessageBox(IDS_CONFIRM_PERMIT_ALL, MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
        RegisteredDriveList::SetPermitOnlyRegistered(0);
}

// The drive whose properties a row leads to, or empty.
CString CDlgRight::PropertyDriveOfRow(const PaneRow &row)
{
    switch (row.subject) {
    case ROW_SAVED: {
        CString host = DriveInParentheses(row.text);
        // A partition's text carries its host drive in parentheses. A container's usually has
        // none, and then the first three characters of its path serve: "D:\vol\a.qvd" gives "D:\".
        return host.IsEmpty() ? row.path.Left(3) : host;
    }
    case ROW_DRIVE:
        return row.path;
    case ROW_REGISTERED: {
        CString root;
        int item = m_List.SelectedRow();
        // The record holds no drive letter, so the serial is read from the selected row's second
        // column. The row passed in must therefore be the selected one.
        if (FindDriveBySerial(RegisteredSerial(m_List.GetItemText(item, 1)), &root))
            return root;
        return CString();
    }
    case ROW_SEARCH_HIT: {
        int drive = m_DriverClient.FindVolumeDrive(row.path);
        CString root;
        // A mounted hit leads to the drive it is mounted as: number 4 gives "E:\". One that is not
        // mounted gives an empty root.
        if (drive >= 0)
            root.Format("%c:\\", 'A' + drive);
        return root;
    }
    default:
        return CString();
    }
}

CString CDlgRight::PropertyDriveOfSelection()
{
    const PaneRow *row = SelectedRecord();
    return row ? PropertyDriveOfRow(*row) : CString();
}

void CDlgRight::OnProperty()
{
    CString root = PropertyDriveOfSelection();
    if (!root.IsEmpty())
        ShowDriveProperty(root);
}

// Owned by no window, as the drive list's Property is.
void CDlgRight::ShowDriveProperty(LPCSTR driveRoot)
{
    CDlgDrvProperty property(m_DriverClient, m_Store, NULL);
    property.SetDrive(driveRoot);
    property.DoModal();
}

CString CDlgRight::ResolveRowPath(const CString &rowText) const
{
    CString text = rowText;
    int open = text.Find('(');
    if (open > 0)
        text = text.Left(open);
    // Text this long may be a path shortened for the pane, so the store is asked for the full one;
    // shorter text is taken as it stands.
    if (text.GetLength() >= PANE_PATH_WIDTH - 1)
        text = m_Store.FindFullPath(text, PANE_PATH_WIDTH);
    return text;
}
