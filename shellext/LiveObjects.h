// What keeps Lumivex.dll loaded: the COM objects it has handed out, and the deletions still
// running on workers of its own, whose code the shell must not unload under them.
#pragma once

#include <windows.h>

void AddLiveObject();
void ReleaseLiveObject();
LONG GetLiveObjectCount();

// S_FALSE while an object lives or a deletion runs, else S_OK.
HRESULT CanUnloadModule();
