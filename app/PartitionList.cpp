// The drive list of the wizard's first page: the lettered entries of removable disks.
#include "app/PaneRow.h"
#include "app/DynDetect.h"
#include "app/resource.h"
#include "engine/DriverClient.h"

#include <shellapi.h>

// Both limits are inclusive: the loops try disks 0 to 63 and partitions 0 to 31.
#define LAST_DISK_NUMBER 63
#define LAST_PARTITION_NUMBER 31
#define DRIVE_ICON_SIZE 16
#define DRIVE_ICON_COUNT 25
#define SMALL_SYSTEM_ICON_FLAGS 0x4111

static const char SeparatorRowText[] = "Dummy:blue fading line";

// The state of one fill, shared by the helpers below. RemovableMet makes sure the heading is
// requested once, RemovableCaption holds that request until AddCandidate serves it, and DriveRows
// numbers the drive rows apart from headings and separators.
struct CPartitionListFill {
    CPartitionListFill(CListCtrlEx &list, CDriverClient &client) : List(list), Client(client) {}

    CListCtrlEx &List;
    CDriverClient &Client;
    CImageList Images;
    CString SystemRoot;
    BOOL FirstEntry = TRUE;
    BOOL RemovableCaption = FALSE;
    BOOL RemovableMet = FALSE;
    int DriveRows = 0;
};

static CString SystemDriveRoot()
{
    char directory[MAX_PATH] = {};
    GetSystemDirectoryA(directory, sizeof directory);
    // "C:\Windows\System32" is cut to "C:\", the form the candidate roots are compared in.
    return CString(directory).Left(3);
}

static void AddHeadingRow(CListCtrlEx &list, LPCSTR text, int kind)
{
    list.AddRow(list.GetItemCount(), text, 0, kind);
}

static void AddRemovableHeading(CListCtrlEx &list)
{
    // Four rows are appended: two blank ones, the caption and the separator line.
    CString heading;
    heading.LoadString(IDS_HEADING_REMOVABLE);
    AddHeadingRow(list, "", ROW_HEADING);
    AddHeadingRow(list, "", ROW_HEADING);
    AddHeadingRow(list, heading, ROW_HEADING);
    AddHeadingRow(list, SeparatorRowText, ROW_SEPARATOR);
}

static int AddShellIcon(CImageList &images, const CString &root)
{
    SHFILEINFOA info = {};
    if (!SHGetFileInfoA(root, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SMALL_SYSTEM_ICON_FLAGS) ||
        info.hIcon == NULL)
        return -1;
    // The image list keeps its own copy of the icon, so the handle from the shell has to be
    // destroyed here or it would leak. A result of -1 means that no image was added.
    int image = images.Add(info.hIcon);
    DestroyIcon(info.hIcon);
    return image;
}

static void AddDriveRow(CPartitionListFill &fill, const CString &root)
{
    char label[MAX_PATH] = {};
    char fileSystem[MAX_PATH] = {};
    // A drive without readable volume information still gets a row, with an empty label and file
    // system.
    if (!GetVolumeInformationA(root, label, sizeof label, NULL, NULL, NULL, fileSystem, sizeof fileSystem))
        label[0] = fileSystem[0] = 0;
    CString removable;
    removable.LoadString(IDS_DRIVE_REMOVABLE);
    // The row text is the label with the root in parentheses, such as "DATA(E:\)". The number
    // handed over with it counts from 0 and skips the heading rows.
    int row = fill.List.AddRow(fill.List.GetItemCount(), CString(label) + "(" + root + ")", fill.DriveRows++,
                               ROW_NORMAL);
    fill.List.SetItem(row, 0, LVIF_IMAGE, NULL, AddShellIcon(fill.Images, root), 0, 0, 0);
    fill.List.SetItemText(row, 1, removable);
    fill.List.SetItemText(row, 2, FormatSizeText(fill.Client.GetDriveSize(root)));
    fill.List.SetItemText(row, 3, fileSystem);
}

// A drive whose Vavudiv Evavezura volume is mounted is in use and not offered.
static BOOL HoldsMountedDynDetVolume(CDriverClient &client, const CString &root)
{
    CString volumePath;
    if (!client.FindVolumeByPrefix(root, &volumePath))
        return FALSE;
    // The volume found for the root may be mounted under another letter; the marker is looked for
    // on that mounted drive, so drive number 4 is checked as "E:\".
    int drive = client.FindVolumeDrive(volumePath);
    if (drive < 0)
        return FALSE;
    CString mountedRoot;
    mountedRoot.Format("%c:\\", 'A' + drive);
    return client.HasDynDetMarker(mountedRoot);
}

static void AddCandidate(CPartitionListFill &fill, const CString &devicePath)
{
    // The first candidate of a fill only clears FirstEntry. A pending heading is written when the
    // next candidate arrives, before its drive letter is looked up, so it appears even if that
    // candidate gives no row.
    if (fill.FirstEntry)
        fill.FirstEntry = FALSE;
    else if (fill.RemovableCaption) {
        fill.RemovableCaption = FALSE;
        AddRemovableHeading(fill.List);
    }
    int drive = fill.Client.DeviceToDrive(devicePath);
    if (drive < 0)
        return;
    CString root;
    root.Format("%c:\\", 'A' + drive);
    // The system drive is left out even when its disk reports removable media.
    if (root.CompareNoCase(fill.SystemRoot) == 0 || HoldsMountedDynDetVolume(fill.Client, root))
        return;
    AddDriveRow(fill, root);
}

// Only disks whose media is removable are offered: the page's texts, and the stick the run
// prepares, speak of removable drives, and a fixed disk is never one to carry away.
static void AddDiskEntries(CPartitionListFill &fill, int disk)
{
    // Partition 0 is queried first and sets this flag for the whole disk; the later partitions
    // rely on it. If partition 0 is itself mounted, the query is skipped, the flag stays FALSE and
    // nothing on the disk is listed.
    BOOL removable = FALSE;
    for (int partition = 0; partition <= LAST_PARTITION_NUMBER; partition++) {
        CString devicePath;
        devicePath.Format("\\Device\\Harddisk%d\\Partition%d", disk, partition);
        if (fill.Client.IsVolumeMounted(devicePath))
            continue;
        BOOL known = partition == 0 ? fill.Client.GetPartitionInfo(devicePath, NULL, NULL, &removable)
                                    : fill.Client.GetPartitionInfo(devicePath);
        if (!known) {
            // Failure on partition 0 ends the disk, which spares 31 further queries; a gap among
            // the later partitions is only skipped, since higher numbers may still exist.
            if (partition == 0)
                return;
            continue;
        }
        if (!removable)
            continue;
        if (!fill.RemovableMet) {
            fill.RemovableMet = TRUE;
            fill.RemovableCaption = TRUE;
        }
        AddCandidate(fill, devicePath);
    }
}

static void LoadListIcons(CImageList &images)
{
    images.Create(DRIVE_ICON_SIZE, DRIVE_ICON_SIZE, ILC_COLOR32 | ILC_MASK, DRIVE_ICON_COUNT, 0);
    // The program's own icons go in before any drive is scanned, so the shell icons of the drive
    // rows come after them.
    for (UINT id : {IDI_KIVELED_DRIVE, IDI_PLAIN_DRIVE}) {
        images.Add(LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)));
    }
}

BOOL FillPartitionList(CListCtrlEx &list, CDriverClient &client)
{
    CPartitionListFill fill(list, client);
    fill.SystemRoot = SystemDriveRoot();
    LoadListIcons(fill.Images);
    for (int disk = 0; disk <= LAST_DISK_NUMBER; disk++)
        AddDiskEntries(fill, disk);
    AddHeadingRow(list, "", ROW_HEADING);
    AddHeadingRow(list, "", ROW_HEADING);
    list.SetImageList(&fill.Images, LVSIL_SMALL);
    // The list control goes on using the image list after this function returns. Without Detach,
    // the destructor of the local CImageList would destroy the handle under it.
    fill.Images.Detach();
    return TRUE;
}
