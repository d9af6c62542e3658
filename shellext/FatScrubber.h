// Clears what deleted files leave in their FAT directories: the deleted short entry with its name,
// size and first cluster, and the long-name entries before it.
#pragma once

#include <windef.h>

// Adds the folder Path to the removal list in short form ("\DOCS\OLDSTUFF\"); as target it is also
// the folder the scrub starts from. FALSE when the short path cannot be had.
BOOL AddShortPath(LPCSTR Path, BOOL AsTarget);

// Notes a file about to be deleted, by its short path taken while it still exists, so that its
// deleted entry is known for this run's. FALSE when the short path cannot be had.
BOOL AddDeletedShortPath(LPCSTR Path);

enum {
    FAT_SCRUB_FAILED = 0,
    FAT_SCRUB_DONE = 1,
    FAT_SCRUB_LOCK_REFUSED = 2, // the volume could not be locked: nothing was written
};
// The whole scrub of the volume of the target folder Path, after the wipe.
int ScrubFatVolume(LPCSTR Path);

// Starts a run with an empty removal list (DetectFileSystem).
void CreateRemovalList();

// Ends the run: frees the FAT copy, closes the handles, empties the stacks and the lists.
void CloseFatScrub();
