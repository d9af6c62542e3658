// What keeps Lumivex.dll loaded: the COM objects it has handed out, the deletions still running
// on workers of its own, and the progress windows whose procedure is its code.
#pragma once

#include <windows.h>

void AddLiveObject();
void ReleaseLiveObject();
LONG GetLiveObjectCount();

void AddOpenWindow();
void ReleaseOpenWindow();

// S_FALSE while an object lives, a deletion runs or a progress window is open, else S_OK.
HRESULT CanUnloadModule();
