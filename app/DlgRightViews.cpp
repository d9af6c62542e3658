// The right pane's five views, each rebuilt from the engine every time it is shown.
#include "app/DlgRight.h"

#include "app/PaneColumnState.h"
#include "app/PaneTexts.h"
#include "app/ResourceText.h"
#include "app/resource.h"
#include "engine/RegisteredDrives.h"

#include <ntddstor.h>
#include <shellapi.h>

// The shell's small icon for a path's name, found without touching the disk.
static const UINT ShellIconFlags = SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES;
static const int ViewImagesInitial = 25;
static const char SeparatorText[] = "Dummy:blue fading line";

static CString DriveRoot(int drive)
{
    CString root;
    root.Format("%c:\\", 'A' + drive);
    return root;
}

// The bus type lies in the fixed part of the descriptor, so a buffer of just the structure's size
// is enough. A drive that cannot be queried counts as not external.
static BOOL IsExternalFixedDrive(LPCSTR root)
{
    STORAGE_DEVICE_DESCRIPTOR descriptor{};
    DWORD size = sizeof descriptor;
    if (!QueryStorageDescriptor(root, reinterpret_cast<BYTE *>(&descriptor), &size))
        return FALSE;
    return descriptor.BusType == BusTypeUsb || descriptor.BusType == BusType1394;
}

// Types are compared as resource text, the same text that AddDriveRows puts in the type column.
// Fixed drives pass when they hang on USB or 1394; other types, network drives for instance, do
// not.
static BOOL IsShownInOverview(const CString &type, LPCSTR root)
{
    if (type == ResourceText(IDS_DRIVE_REMOVABLE) || type == ResourceText(IDS_FLOPPY_TYPE))
        return TRUE;
    return type == ResourceText(IDS_DRIVE_FIXED) && IsExternalFixedDrive(root);
}

// The size of a saved volume's file, or 0 when it is no file that can be read.
static ULONGLONG ContainerFileSize(LPCSTR path)
{
    // Directories and missing paths are ruled out before the open. A kernel device path ends here
    // as well and gives 0, which FillSavedVolumeRow allows for.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    // Sharing read, write and delete lets the open succeed beside other programs that are using
    // the file.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    LARGE_INTEGER size{};
    BOOL known = GetFileSizeEx(file, &size);
    CloseHandle(file);
    return known ? static_cast<ULONGLONG>(size.QuadPart) : 0;
}

// Starts a view with an empty list. It turns drawing off and sets the wait cursor, so each call
// needs an EndView after it.
void CDlgRight::BeginView(UINT view, BOOL alwaysFiveColumns)
{
    m_List.SetRedraw(FALSE);
    BeginWaitCursor();
    m_List.DeleteAllItems();
    // Two columns mean the registered view was shown last. Otherwise the existing columns are
    // kept, unless the caller asks for a fresh set.
    if (alwaysFiveColumns || m_List.GetColumnCount() == 2)
        InsertColumns();
    RightPaneView = view;
    m_NextRow = 0;
}

void CDlgRight::EndView(BOOL restoreColumns)
{
    // Asked for by the views that share the five-column layout, but not by the registered view
    // with its two columns or by the search view. It runs before drawing is turned on, so the
    // change is not seen step by step.
    if (restoreColumns)
        RestorePaneColumnState(m_List);
    m_List.SetRedraw(TRUE);
    m_List.Invalidate();
    m_List.UpdateWindow();
    EndWaitCursor();
}

// The icons a view starts with, in a new list the control takes over; the list it had goes.
void CDlgRight::NewViewImages()
{
    CImageList images;
    images.Create(16, 16, ILC_COLOR32, ViewImagesInitial, 0);
    images.Add(LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_KIVELED_DRIVE)));
    images.Add(LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_PLAIN_DRIVE)));
    HIMAGELIST previous = reinterpret_cast<HIMAGELIST>(
        m_List.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images.GetSafeHandle())));
    // Detach keeps the CImageList's destructor from destroying the list the control now uses.
    // AddShellIcon adds to this same handle, so a view calls NewViewImages before adding data
    // rows.
    m_ViewImages = images.Detach();
    if (previous && previous != m_ViewImages)
        ImageList_Destroy(previous);
}

// Returns the icon's index in the view's image list, or -1 when the shell has none.
int CDlgRight::AddShellIcon(LPCSTR path)
{
    SHFILEINFOA info{};
    if (!SHGetFileInfoA(path, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, ShellIconFlags) || !info.hIcon)
        return -1;
    int index = ImageList_AddIcon(m_ViewImages, info.hIcon);
    // SHGFI_ICON hands over an icon the caller owns, while the image list keeps its own copy;
    // without this call each row would leak a handle.
    DestroyIcon(info.hIcon);
    return index;
}

int CDlgRight::AddHeading(const CString &text, int kind)
{
    PaneRow row;
    row.kind = kind;
    // A separator ignores the text passed in and takes one fixed text.
    row.text = kind == ROW_SEPARATOR ? CString(SeparatorText) : text;
    return m_List.InsertPaneRow(m_NextRow++, row);
}

void CDlgRight::AddSectionHeading(UINT textId)
{
    AddHeading(ResourceText(textId), ROW_HEADING);
    AddHeading(CString(), ROW_SEPARATOR);
}

// Expects five column texts. Entry 0 is not read, as the first column's text travels in row.text,
// and empty entries are skipped.
int CDlgRight::AddDataRow(const PaneRow &row, LPCSTR iconPath, const CString *columns)
{
    int index = m_List.InsertPaneRow(m_NextRow, row, AddShellIcon(iconPath));
    if (index < 0)
        return index;
    // Counted after the insert has succeeded, so a failed row leaves no gap for the next one.
    m_NextRow++;
    for (int column = 1; column < 5; ++column)
        if (!columns[column].IsEmpty())
            m_List.SetItemText(index, column, columns[column]);
    return index;
}

// The row that stands for a drive, or -1.
int CDlgRight::FindDriveRow(const CString &root) const
{
    for (int i = 0; i < m_List.GetItemCount(); ++i) {
        // Rows are searched afresh each time, because every deleted row moves the ones below it
        // up.
        const PaneRow *row = m_List.RowRecord(i);
        if (row && row->subject == ROW_DRIVE && row->path.CompareNoCase(root) == 0)
            return i;
    }
    return -1;
}

// The overview shows a mounted partition once: by the row of its drive, which names the host,
// and not by the host's own row as well. The host's letter may come before or after the
// mounted drive's, so the hosts go once every drive has its row.
void CDlgRight::AddDriveRows(BOOL overview)
{
    CStringArray hostRoots;
    DWORD drives = GetLogicalDrives();
    for (int drive = 0; drive < 26; ++drive) {
        // Bit 0 is A, so for drive 4 the mask is 16 and the root "E:\".
        if (!(drives & (1u << drive)))
            continue;
        CString root = DriveRoot(drive);
        CString columns[5];
        columns[1] = overview && drive == 0 ? ResourceText(IDS_FLOPPY_TYPE) : GetDriveTypeName(root);
        if (columns[1].IsEmpty())
            continue;
        BOOL mounted = m_DriverClient.IsDriveMounted(root);
        // In the overview the drive's type decides, mounted or not; in the mounted view just the
        // mount state does.
        if (overview ? !IsShownInOverview(columns[1], root) : !mounted)
            continue;
        CString hostRoot;
        if (mounted) {
            columns[4] = m_DriverClient.GetDriveCipherName(root);
            CString volumePath = m_DriverClient.GetMountedVolumePath(root);
            // A partition is shown by its host drive, a container by its shortened path. With F
            // mounted from a partition on E, the text is "<---E:\" and E is noted for removal
            // below. A device without a drive letter leaves the bare arrow.
            if (IsDevicePath(volumePath)) {
                int host = m_DriverClient.DeviceToDrive(volumePath);
                hostRoot = host >= 0 ? DriveRoot(host) : CString();
                columns[3] = "<---" + hostRoot;
            } else {
                columns[3] = "<---" + CompactedPanePath(volumePath);
            }
        }
        columns[2] = FormatSizeText(m_DriverClient.GetDriveSize(root));
        PaneRow row;
        row.subject = ROW_DRIVE;
        row.path = root;
        row.text = GetShellDriveName(root);
        AddDataRow(row, root, columns);
        if (overview && !hostRoot.IsEmpty())
            hostRoots.Add(hostRoot);
    }
    for (INT_PTR i = 0; i < hostRoots.GetSize(); ++i) {
        int hostRow = FindDriveRow(hostRoots[i]);
        // A host that was not listed, or that was already removed for another volume, finds no row
        // and is passed over.
        if (hostRow >= 0) {
            m_List.DeleteItem(hostRow);
            // Keeps the insert position right behind the last row, so the headings that follow in
            // the overview land in place.
            m_NextRow--;
        }
    }
}

// A saved volume's columns; FALSE when it cannot be placed (a missing container, a partition
// with no drive letter), and then it gets no row.
BOOL CDlgRight::FillSavedVolumeRow(PaneRow &row, CString &iconPath, CString *columns)
{
    const CString &path = row.path;
    columns[1] = ResourceText(IDS_TYPE_KIVELED);
    int drive = m_DriverClient.FindVolumeDrive(path);
    if (drive >= 0) {
        CString root = DriveRoot(drive);
        columns[4] = m_DriverClient.GetDriveCipherName(root);
        columns[3] = "--->" + root;
        // The same 512 bytes are added in SearchRowSize: a mounted size of 1048064 is shown as
        // 1048576.
        columns[2] = FormatSizeText(m_DriverClient.GetMountedVolumeSize(root) + 512);
    } else {
        ULONGLONG size = ContainerFileSize(path);
        // Size 0 means missing, unreadable or empty. That drops a container, while a partition
        // goes on, since its size is found below.
        if (size > 0)
            columns[2] = FormatSizeText(size);
        else if (!IsDevicePath(path))
            return FALSE;
    }
    if (!IsDevicePath(path))
        return TRUE;
    int host = m_DriverClient.DeviceToDrive(path);
    // This holds for mounted partitions too: without a host letter there is neither icon nor name
    // to show, so the row is dropped.
    if (host < 0)
        return FALSE;
    iconPath = DriveRoot(host);
    row.text = GetShellDriveName(iconPath);
    // The size of a mounted partition was set above. Otherwise it comes from the partition itself,
    // except that host A gets a fixed text.
    if (drive < 0) {
        ULONGLONG partitionSize = 0;
        m_DriverClient.GetPartitionInfo(path, &partitionSize);
        columns[2] = host == 0 ? CString("1 MB") : FormatSizeText(partitionSize);
    }
    return TRUE;
}

void CDlgRight::AddSavedVolumeRows()
{
    CStringArray paths;
    m_Store.GetPaths(paths);
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        PaneRow row;
        row.subject = ROW_SAVED;
        row.path = paths[i];
        // The position in the store's list, not among the rows: if the second of three paths
        // cannot be placed, the rows carry 0 and 2. OnDeleteVolumeInfo hands this number to the
        // store.
        row.index = static_cast<int>(i);
        row.text = CompactedPanePath(paths[i]);
        CString iconPath = paths[i];
        CString columns[5];
        if (FillSavedVolumeRow(row, iconPath, columns))
            AddDataRow(row, iconPath, columns);
    }
}

BOOL CDlgRight::ShowOverview()
{
    BeginView(VIEW_OVERVIEW, FALSE);
    NewViewImages();
    AddSectionHeading(IDS_HEADING_OVERVIEW);
    AddDriveRows(TRUE);
    // Two headings without text make the gap between the drives and the volumes.
    AddHeading(CString(), ROW_HEADING);
    AddHeading(CString(), ROW_HEADING);
    AddSectionHeading(IDS_HEADING_VOLUMES);
    AddSavedVolumeRows();
    EndView(TRUE);
    return TRUE;
}

BOOL CDlgRight::ShowMountedDrives()
{
    BeginView(VIEW_MOUNTED, FALSE);
    NewViewImages();
    AddSectionHeading(IDS_HEADING_MOUNTED);
    AddDriveRows(FALSE);
    EndView(TRUE);
    return TRUE;
}

BOOL CDlgRight::ShowVolumeList()
{
    BeginView(VIEW_VOLUMES, FALSE);
    NewViewImages();
    AddSectionHeading(IDS_HEADING_VOLUMES);
    AddSavedVolumeRows();
    EndView(TRUE);
    return TRUE;
}

// Builds its own two columns and so does without BeginView; the count of two is what later tells
// BeginView to put the five back.
BOOL CDlgRight::ShowRegisteredDrives()
{
    m_List.SetRedraw(FALSE);
    BeginWaitCursor();
    RightPaneView = VIEW_REGISTERED;
    m_List.DeleteAllItems();
    m_List.RemoveColumns();
    m_List.AddColumn(ResourceText(IDS_COLUMN_REMOVABLE_DRIVE), LVCFMT_LEFT, 210);
    m_List.AddColumn(ResourceText(IDS_COLUMN_SERIAL), LVCFMT_LEFT, 300);
    m_NextRow = 0;
    AddSectionHeading(IDS_TREE_REGISTERED);
    for (int i = 0; i < RegisteredDriveList::GetCount(); ++i) {
        DWORD serial = 0;
        PaneRow row;
        if (!RegisteredDriveList::GetAt(i, &serial, &row.text))
            continue;
        row.subject = ROW_REGISTERED;
        // The list index differs from the row number, as two heading rows come first and
        // unreadable entries are skipped. UnregisterSelectedDrive removes by this index.
        row.index = i;
        int index = m_List.InsertPaneRow(m_NextRow++, row);
        CString serialText;
        // Unsigned, so that a serial with its top bit set survives the way back through
        // RegisteredSerial: 4294967295 and not -1.
        serialText.Format("%u", serial);
        m_List.SetItemText(index, 1, serialText);
    }
    EndView(FALSE);
    return TRUE;
}

BOOL CDlgRight::ShowSearchResults()
{
    // Always starts from fresh columns, whichever view came before.
    BeginView(VIEW_SEARCH, TRUE);
    NewViewImages();
    AddSectionHeading(IDS_HEADING_SEARCH);
    for (INT_PTR i = 0; i < SearchResultPaths.GetSize(); ++i)
        AddSearchRow(SearchResultPaths[i], SearchRowSize(SearchResultPaths[i]));
    EndView(FALSE);
    return TRUE;
}

BOOL CDlgRight::IsListedPath(const CString &path) const
{
    // A match at the start is enough, so "D:\a.qvd" is also found in a row that reads "D:\a.qvd
    // (E:)". Case counts.
    for (int i = 0; i < m_List.GetItemCount(); ++i)
        if (m_List.GetItemText(i, 0).Find(path) == 0)
            return TRUE;
    return FALSE;
}

// The size text of a found container; a file that cannot be read is reported and has none.
CString CDlgRight::SearchRowSize(const CString &path)
{
    // For a mounted container the driver client gives the size, and the file is not opened.
    int drive = m_DriverClient.FindVolumeDrive(path);
    if (drive >= 0)
        return SearchSizeText(m_DriverClient.GetMountedVolumeSize(DriveRoot(drive)) + 512);
    CFileException error;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error)) {
        error.ReportError();
        return CString();
    }
    return SearchSizeText(file.GetLength());
}

BOOL CDlgRight::AddSearchRow(const CString &path, const CString &sizeText)
{
    // Keeps a path found twice to one row and leaves out volumes already saved. A hit saved from
    // this view is therefore gone when the results are next shown.
    if (IsListedPath(path) || m_Store.Contains(path))
        return FALSE;
    PaneRow row;
    row.subject = ROW_SEARCH_HIT;
    row.path = path;
    row.text = path;
    CString columns[5];
    columns[1] = ResourceText(IDS_TYPE_KIVELED);
    columns[2] = sizeText;
    return AddDataRow(row, path, columns) >= 0;
}
