// What the dialogs' drive and volume lists share: their columns from the string table, their
// small images (the program's two list icons, then the shell's icon of each row's path), and the
// drive roots the system reports.
#pragma once

#include <afxcmn.h>
#include <afxcoll.h>
#include <afxlistkit.h>

struct DialogListColumn {
    UINT Heading;
    int Format;
    int Width;
};

// The columns in order, each heading loaded from the string table.
void AddListColumns(CListBase &list, const DialogListColumn *columns, int count);

// A new image list with the two list icons first, which the list control keeps from now on.
HIMAGELIST AttachListImages(CListCtrl &list);
// The shell's small icon of `path`, added to `images`; its index, or -1 when the shell has none.
int AddSmallShellIcon(HIMAGELIST images, LPCSTR path);
// Gives a row the image at `image`; a row whose icon the shell did not give (-1) keeps none.
void SetRowImage(CListCtrl &list, int row, int image);

// The roots ("A:\\" first) of the drives the system's drive mask has.
void ReadPresentDriveRoots(CStringArray &roots);

// The roots of the logical drives ("C:\\" ...) and, for each, its position in the system's
// buffer of drive strings; empty when the system gives none.
void ReadDriveRoots(CStringArray &roots, CDWordArray &positions);
