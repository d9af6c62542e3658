// The small images of the dialogs' drive and volume lists: the program's two list icons, then the
// shell's icon of each row's path.
#pragma once

#include <afxcmn.h>

// A new image list with the two list icons first, which the list control keeps from now on.
HIMAGELIST AttachListImages(CListCtrl &list);
// The shell's small icon of `path`, added to `images`; its index, or -1 when the shell has none.
int AddSmallShellIcon(HIMAGELIST images, LPCSTR path);
// Gives a row the image at `image`; a row whose icon the shell did not give (-1) keeps none.
void SetRowImage(CListCtrl &list, int row, int image);
