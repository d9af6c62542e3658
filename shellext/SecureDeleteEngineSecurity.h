// The security of an item the engine is about to wipe, on volumes that keep security.
#pragma once

#include <windows.h>

#include <vector>

// The item's owner and DACL as they are, to give back if it is kept.
BOOL SaveItemSecurity(LPCSTR path, std::vector<BYTE> &saved);
// The current user becomes the owner and the only one with access (all of it).
BOOL OpenItemToCurrentUser(LPCSTR path);
BOOL RestoreItemSecurity(LPCSTR path, const std::vector<BYTE> &saved);
