/*
 * Fills the parts that the drive and volume lists have in common: columns, row images and drive
 * roots. AttachListImages comes first for images; the handle it returns is what AddSmallShellIcon
 * adds to, and the index from there goes to SetRowImage.
 */
#include "app/DialogLists.h"

#include "app/resource.h"

#include <afximagelist.h>
#include <shellapi.h>

static const int ListImagesInitial = 25;
static const DWORD DriveStringsSize = 1024;
static const int DriveLetterCount = 26;

void AddListColumns(CListBase &list, const DialogListColumn *columns, int count)
{
    for (int i = 0; i < count; i++) {
        CString heading;
        heading.LoadString(columns[i].Heading);
        list.AddColumn(heading, columns[i].Format, columns[i].Width);
    }
}

HIMAGELIST AttachListImages(CListCtrl &list)
{
    CImageList images;
    images.Create(16, 16, ILC_COLOR32, ListImagesInitial, 0);
    images.Add(LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_KIVELED_DRIVE)));
    images.Add(LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_PLAIN_DRIVE)));
    HIMAGELIST previous = reinterpret_cast<HIMAGELIST>(
        list.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images.GetSafeHandle())));
    // Detaching keeps the destructor of the local object from destroying the list that the control
    // now uses.
    HIMAGELIST attached = images.Detach();
    // The control hands back the list it had before, which is destroyed here so that repeated
    // calls do not pile up lists.
    if (previous != NULL && previous != attached)
        ImageList_Destroy(previous);
    return attached;
}

int AddSmallShellIcon(HIMAGELIST images, LPCSTR path)
{
    SHFILEINFOA info = {};
    if (!SHGetFileInfoA(path, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                        SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES) ||
        info.hIcon == NULL)
        return -1;
    int index = ImageList_AddIcon(images, info.hIcon);
    // The image list holds its own copy, and the icon from the shell belongs to the caller.
    DestroyIcon(info.hIcon);
    return index;
}

void SetRowImage(CListCtrl &list, int row, int image)
{
    if (image < 0)
        return;
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = image;
    list.SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void ReadDriveRoots(CStringArray &roots, CDWordArray &positions)
{
    roots.RemoveAll();
    positions.RemoveAll();
    char buffer[DriveStringsSize] = "";
    DWORD length = GetLogicalDriveStringsA(DriveStringsSize, buffer);
    // A length above the buffer size is the size the system would need, not text that was written.
    if (length == 0 || length > DriveStringsSize)
        return;
    for (const char *root = buffer; *root != '\0'; root += strlen(root) + 1) {
        roots.Add(root);
        positions.Add(static_cast<DWORD>(root - buffer));
    }
}

void ReadPresentDriveRoots(CStringArray &roots)
{
    roots.RemoveAll();
    DWORD drives = GetLogicalDrives();
    for (int drive = 0; drive < DriveLetterCount; ++drive) {
        if ((drives & (1u << drive)) == 0)
            continue;
        CString root;
        root.Format("%c:\\", 'A' + drive);
        roots.Add(root);
    }
}
