// The residue rules over one folder's 32-byte directory entries, apart from the volume.
#pragma once

#include <afxwin.h>

// Whether the deleted short entry named Name (its first character lost) in FolderPath was deleted by
// this run; if so FullName is the name it had ("FILE.TXT"), whose checksum its long name carries.
typedef BOOL (*PFN_IS_DELETED_ITEM)(const CString &Name, const CString &FolderPath, void *Context, CString &FullName);

enum { DIRECTORY_UNCHANGED = 1, DIRECTORY_CHANGED = 4 };

// Clears the deleted items and their long names and the broken or orphaned long-name entries, then
// moves the entries left to the front. Length is a multiple of 32.
int ScrubDirectoryEntries(BYTE *Bytes, DWORD Length, const CString &FolderPath, PFN_IS_DELETED_ITEM IsDeletedItem,
                          void *Context);

// The name of a deleted short entry without its lost first character: "ILE.TXT" for FILE.TXT.
CString DeletedEntryName(const BYTE *Entry);
// The name of a live short entry: "FILE.TXT".
CString ShortEntryName(const BYTE *Entry);

// The checksum a long-name entry carries of the 8.3 name "FILE.TXT".
BYTE ShortNameChecksum(const CString &Name);

// The bytes of the entries before the first end mark (an entry whose first byte is 0).
DWORD UsedDirectoryBytes(const BYTE *Bytes, DWORD Length);
// Moves the entries of the first Used bytes that are not cleared to the front; the rest of the
// Length bytes becomes zero.
void CompactDirectory(BYTE *Bytes, DWORD Length, DWORD Used);
