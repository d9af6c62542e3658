/*
 * Mounts a saved volume or a browsed container on a free drive letter after asking for its
 * password. The full path is kept apart from the text on screen: a row carries an index into
 * m_RowPaths, and m_VolumePath stands behind m_ShownText. OnMount handles the chosen volume and
 * OnMountAll works from the top row down; both go through MountWithPrompts, which calls
 * MountWithPassword. The rows and the target letters depend on what is mounted, so both are
 * rebuilt after a successful mount or a run of Mount All.
 */
#include "app/DlgMountVol.h"

#include "app/DialogLists.h"
#include "app/DlgPasswd.h"
#include "app/VolumeViewCalls.h"
#include "app/resource.h"
#include "engine/Globals.h"
#include "engine/VolumeStore.h"
#include "engine/WipeText.h"

#include <afxdlgs.h>
#include <shlobj.h>
#include <shlwapi.h>

// Rows show paths longer than this shortened to it, terminator included; the edit box shows
// paths longer than the second width shortened to that.
static const UINT RowPathWidth = 30;
static const UINT ShownPathWidth = 60;
static const int PasswordTries = 3;
// Drive numbers start at 0 for A, so 4 is E and 25 is Z; A to D are not offered as targets.
static const int FirstTargetDrive = 4;
static const int LastTargetDrive = 25;
static const DWORD FullRowSelect = 0x20;

// MOUNT_CANCELLED ends a run of Mount All and keeps the choice in OnMount. After MOUNT_SKIPPED or
// MOUNT_FAILED a run goes on with the next row.
enum MountOutcome { MOUNT_DONE, MOUNT_SKIPPED, MOUNT_FAILED, MOUNT_CANCELLED };

// IDOK is the Mount button. With its own handler it does not close the dialog, so several volumes
// can be mounted in turn.
BEGIN_MESSAGE_MAP(CDlgMountVol, CDialog)
ON_BN_CLICKED(IDOK, OnMount)
ON_BN_CLICKED(IDC_MOUNT_ALL, OnMountAll)
ON_BN_CLICKED(IDC_BROWSE_CONTAINER, OnBrowseContainer)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_MOUNT_VOLUME_LIST, OnVolumeSelected)
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDlgMountVol::CDlgMountVol(CDriverClient &driverClient, CVolumeStore &volumeStore, CWnd *pParent)
    : CDialog(IDD_MOUNT_VOLUME, pParent), m_DriverClient(driverClient), m_VolumeStore(volumeStore),
      m_ViewCalls(NULL)
{
}

BOOL CDlgMountVol::MountWithPassword(LPCSTR volumePath, LPCSTR targetRoot, LPCSTR password)
{
    // m_hWnd is NULL while the dialog has no window, which lets an object that is never shown make
    // this call.
    return m_DriverClient.Mount(volumePath, targetRoot, password, m_hWnd) != FALSE;
}

void CDlgMountVol::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MOUNT_VOLUME_LIST, m_VolumeList);
    DDX_Control(pDX, IDC_TARGET_DRIVE, m_TargetDrives);
    DDX_Control(pDX, IDC_MOUNT_ALL, m_MountAllButton);
    DDX_Control(pDX, IDOK, m_MountButton);
    DDX_Control(pDX, IDCANCEL, m_CloseButton);
    DDX_Text(pDX, IDC_SELECTED_VOLUME, m_ShownText);
}

BOOL CDlgMountVol::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_Look.Apply(*this);
    m_VolumeList.SetExtendedStyle(FullRowSelect);
    static const DialogListColumn columns[] = {
        {IDS_COLUMN_DRIVE, LVCFMT_LEFT, 240}, {IDS_COLUMN_TYPE, LVCFMT_LEFT, 140}, {IDS_COLUMN_SIZE, LVCFMT_RIGHT, 135}};
    AddListColumns(m_VolumeList, columns, 3);
    m_ShownText.Empty();
    m_VolumePath.Empty();
    FillTargetDrives();
    FillVolumeList();
    UpdateData(FALSE);
    return TRUE;
}

static CString DriveRootText(int drive)
{
    CString root;
    root.Format("%c:\\", 'A' + drive);
    return root;
}

// The sorted list ends with the highest free letter selected: each new entry is selected.
BOOL CDlgMountVol::FillTargetDrives()
{
    while (m_TargetDrives.GetCount() > 0)
        m_TargetDrives.DeleteString(0);
    // Bit n of the mask stands for drive n. With C, D and E in use the mask is 0x1C, so bit 4
    // skips E and F is the first entry.
    DWORD used = GetLogicalDrives();
    for (int drive = FirstTargetDrive; drive <= LastTargetDrive; drive++) {
        if (used & (1u << drive))
            continue;
        // AddString returns the place where the entry landed, which in a sorted list need not be
        // the end; the data and the selection must use that place.
        int entry = m_TargetDrives.AddString(DriveRootText(drive));
        m_TargetDrives.SetItemData(entry, drive);
        m_TargetDrives.SetCurSel(entry);
    }
    return TRUE;
}

static CString CompactedPath(const CString &path, UINT width)
{
    // With a width of 30, a path of 30 characters is shown whole, while one of 31 is cut to at
    // most 29 and the terminator.
    if (static_cast<UINT>(path.GetLength()) <= width)
        return path;
    char text[MAX_PATH + 1] = "";
    PathCompactPathExA(text, path, width, 0);
    return text;
}

static BOOL IsExistingFile(const CString &path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

static CString ContainerSizeText(const CString &path)
{
    // The wide sharing flags let the file be opened while another program has it open for writing
    // or deletion. If the open still fails, the size cell stays blank.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return CString();
    LARGE_INTEGER length;
    BOOL known = GetFileSizeEx(file, &length);
    CloseHandle(file);
    if (!known || length.QuadPart <= 0)
        return CString();
    return FormatSizeText(static_cast<ULONGLONG>(length.QuadPart));
}

// A saved partition or disk is mounted by the root of the drive that hosts it, a container by
// its path; a volume already mounted, or whose host or file is gone, gets no row.
BOOL CDlgMountVol::AddVolumeRow(CImageList &images, const CString &storedPath)
{
    // -1 means that the volume is mounted nowhere.
    if (m_DriverClient.FindVolumeDrive(storedPath) != -1)
        return FALSE;
    CString mountPath, text, sizeText;
    if (storedPath.Left(8).CompareNoCase("\\Device\\") == 0) {
        ULONGLONG size = 0;
        m_DriverClient.GetPartitionInfo(storedPath, &size);
        int host = m_DriverClient.DeviceToDrive(storedPath);
        if (host < 0)
            return FALSE;
        mountPath = text = DriveRootText(host);
        // Host 0 is drive A, whose row gets a fixed text instead of the size read above.
        sizeText = host == 0 ? CString("1 MB") : FormatSizeText(size);
    } else if (IsExistingFile(storedPath)) {
        mountPath = storedPath;
        text = CompactedPath(storedPath, RowPathWidth);
        sizeText = ContainerSizeText(storedPath);
    } else {
        return FALSE;
    }
    int image = AddSmallShellIcon(images.GetSafeHandle(), mountPath);
    // The row carries its index in m_RowPaths, not its row number. When Mount All deletes row 0,
    // the next row moves up but still finds its own path at index 1.
    INT_PTR index = m_RowPaths.Add(mountPath);
    int row = m_VolumeList.AddRow(m_VolumeList.GetItemCount(), text, static_cast<DWORD_PTR>(index));
    SetRowImage(m_VolumeList, row, image);
    CString kind;
    kind.LoadString(IDS_TYPE_KIVELED);
    m_VolumeList.SetItemText(row, 1, kind);
    if (!sizeText.IsEmpty())
        m_VolumeList.SetItemText(row, 2, sizeText);
    return TRUE;
}

void CDlgMountVol::FillVolumeList()
{
    m_VolumeList.DeleteAllItems();
    // Paths and rows are cleared together, because the indices stored in the rows start again at
    // 0.
    m_RowPaths.RemoveAll();
    CImageList images;
    images.Attach(AttachListImages(m_VolumeList));
    CStringArray paths;
    m_VolumeStore.GetPaths(paths);
    for (INT_PTR i = 0; i < paths.GetSize(); i++)
        AddVolumeRow(images, paths[i]);
    // The list view goes on using these images; without the detach the local object's destructor
    // would destroy them.
    images.Detach();
}

void CDlgMountVol::ShowVolumePath(const CString &path)
{
    // Mounting uses this full path, never the shortened text. The caller must still run
    // UpdateData(FALSE) to show the change.
    m_VolumePath = path;
    m_ShownText = CompactedPath(path, ShownPathWidth);
}

void CDlgMountVol::OnVolumeSelected(NMHDR *, LRESULT *pResult)
{
    *pResult = 0;
    // The notice also arrives when a row loses its selection. The path chosen last then stays, so
    // a browsed container is not lost either.
    int row = m_VolumeList.SelectedRow();
    if (row < 0)
        return;
    ShowVolumePath(m_RowPaths[static_cast<INT_PTR>(m_VolumeList.GetRowData(row))]);
    UpdateData(FALSE);
}

// A file standing where the program's folder should be belongs to the user: the dialog then
// opens in the documents folder itself rather than removing it.
static CString ContainerFolder()
{
    char documents[MAX_PATH] = "";
    if (!SHGetSpecialFolderPathA(NULL, documents, CSIDL_PERSONAL, FALSE))
        return CString();
    CString title;
    title.LoadString(IDS_APP_TITLE);
    CString folder = CString(documents) + "\\" + title;
    DWORD attributes = GetFileAttributesA(folder);
    // If the folder cannot be created, the documents folder serves instead.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return CreateDirectoryA(folder, NULL) ? folder : CString(documents);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return documents;
    return folder;
}

void CDlgMountVol::OnBrowseContainer()
{
    CString folder = ContainerFolder();
    CFileDialog dialog(TRUE, NULL, NULL, OFN_HIDEREADONLY, "QV Files(*.qvd)|*.qvd||", this);
    // The dialog gets a pointer into `folder`, which must therefore outlive DoModal. An empty
    // folder name becomes NULL, leaving the starting place to the system.
    dialog.m_ofn.lpstrInitialDir = folder.IsEmpty() ? NULL : folder.GetString();
    if (dialog.DoModal() != IDOK)
        return;
    ShowVolumePath(dialog.GetPathName());
    UpdateData(FALSE);
}

// Up to three passwords for one volume. The driver client stays quiet: a mount that fails is
// taken for a wrong password and told so here.
int CDlgMountVol::MountWithPrompts(const CString &path, LPCSTR targetRoot, BOOL skipDisabled)
{
    for (int attempt = 0; attempt < PasswordTries; attempt++) {
        // The string goes both ways: it enters the prompt as the path to be named there and comes
        // back as the typed password.
        CString password = path;
        int answer = PromptVolumePassword(password, skipDisabled, FALSE, m_DriverClient);
        if (answer != VOLUME_PROMPT_OK) {
            // Skip also brings back what had been typed, so the text is wiped on this way out too.
            WipeText(password);
            return answer == VOLUME_PROMPT_SKIP ? MOUNT_SKIPPED : MOUNT_CANCELLED;
        }
        // The flag is global, so it is raised for this one call and lowered before any message
        // appears. Three wrong passwords show this dialog's message three times and then give
        // MOUNT_FAILED.
        DriverQuietFlag = 1;
        BOOL mounted = MountWithPassword(path, targetRoot, password);
        DriverQuietFlag = 0;
        WipeText(password);
        if (mounted)
            return MOUNT_DONE;
        AfxMessageBox(IDS_PASSWORD_INVALID, MB_OK);
    }
    return MOUNT_FAILED;
}

static CString MountedText(const CString &path, LPCSTR targetRoot)
{
    CString format, text;
    format.LoadString(IDS_MOUNTED_VOLUME);
    // The resource's format must take two strings, the path first and the target second.
    text.Format(format, path.GetString(), targetRoot);
    return text;
}

void CDlgMountVol::RefreshView()
{
    if (m_ViewCalls != NULL)
        m_ViewCalls->RefreshView();
}

void CDlgMountVol::OnMount()
{
    UpdateData(TRUE);
    if (m_VolumePath.IsEmpty()) {
        AfxMessageBox(IDS_SELECT_DRIVE, MB_OK);
        return;
    }
    int target = m_TargetDrives.GetCurSel();
    if (target == CB_ERR) {
        AfxMessageBox(IDS_SELECT_TARGET_DRIVE, MB_OK);
        return;
    }
    CString targetRoot;
    m_TargetDrives.GetLBText(target, targetRoot);
    // A browsed container has not passed the check in AddVolumeRow, and a listed volume may have
    // been mounted since its row was made.
    if (m_DriverClient.FindVolumeDrive(m_VolumePath) != -1) {
        AfxMessageBox(IDS_ALREADY_MOUNTED, MB_OK);
        return;
    }
    // TRUE disables Skip, since a single volume has no next one to go on to.
    int outcome = MountWithPrompts(m_VolumePath, targetRoot, TRUE);
    // Cancel leaves the chosen volume in place for another try; a failed mount falls through and
    // clears it.
    if (outcome == MOUNT_CANCELLED)
        return;
    if (outcome == MOUNT_DONE) {
        AfxMessageBox(MountedText(m_VolumePath, targetRoot), MB_OK);
        FillTargetDrives();
        FillVolumeList();
        if (m_ViewCalls != NULL)
            m_ViewCalls->ShowDriveListOverview();
    }
    m_VolumePath.Empty();
    m_ShownText.Empty();
    UpdateData(FALSE);
}

// The mask is read anew for each volume, because the mount before it may have taken a letter. This
// picks the lowest free letter, whereas the target list preselects the highest.
static CString LowestFreeTargetRoot()
{
    DWORD used = GetLogicalDrives();
    for (int drive = FirstTargetDrive; drive <= LastTargetDrive; drive++)
        if ((used & (1u << drive)) == 0)
            return DriveRootText(drive);
    return CString();
}

void CDlgMountVol::OnMountAll()
{
    // A pass either leaves the loop or deletes row 0, so the loop ends. Rows that were skipped or
    // failed come back with FillVolumeList below if they can still be mounted.
    while (m_VolumeList.GetItemCount() > 0) {
        CString targetRoot = LowestFreeTargetRoot();
        if (targetRoot.IsEmpty()) {
            AfxMessageBox(IDS_NO_DRIVE_LETTER, MB_OK);
            break;
        }
        CString path = m_RowPaths[static_cast<INT_PTR>(m_VolumeList.GetRowData(0))];
        // Skip stays enabled while another row follows: with three rows it is disabled for the
        // third only.
        BOOL lastRow = m_VolumeList.GetItemCount() == 1;
        int outcome = MountWithPrompts(path, targetRoot, lastRow);
        if (outcome == MOUNT_CANCELLED) {
            RefreshView();
            break;
        }
        if (outcome == MOUNT_DONE) {
            if (m_ViewCalls != NULL)
                m_ViewCalls->SetStatusText(MountedText(path, targetRoot));
            RefreshView();
        }
        m_VolumeList.DeleteItem(0);
    }
    // This runs after a break as well, so volumes mounted before a cancel lose their letters and
    // rows here.
    FillTargetDrives();
    FillVolumeList();
    RefreshView();
}

HBRUSH CDlgMountVol::OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    return m_Look.ControlColor(pDC, pWnd, brush, {IDOK, IDCANCEL, IDC_MOUNT_VOLUME_LIST}, {IDC_TARGET_DRIVE_LABEL});
}

BOOL CDlgMountVol::OnEraseBkgnd(CDC *pDC)
{
    return m_Look.EraseBackground(*this, pDC);
}
