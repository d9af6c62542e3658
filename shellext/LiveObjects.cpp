/*
 * Keeps atomic counts of COM objects and open windows, which several threads may change at once,
 * and joins them with the settings' running engines to decide whether the library can be unloaded.
 */
#include "LiveObjects.h"

#include "DeleteSettings.h"

#include <atomic>

namespace {
std::atomic<LONG> live_objects{0};
std::atomic<LONG> open_windows{0};
} // namespace

void AddLiveObject()
{
    ++live_objects;
}

void ReleaseLiveObject()
{
    --live_objects;
}

LONG GetLiveObjectCount()
{
    return live_objects.load();
}

void AddOpenWindow()
{
    ++open_windows;
}

void ReleaseOpenWindow()
{
    --open_windows;
}

HRESULT CanUnloadModule()
{
    if (live_objects.load() != 0 || open_windows.load() != 0 || g_DeleteSettings.HasRunningEngine())
        return S_FALSE;
    return S_OK;
}
