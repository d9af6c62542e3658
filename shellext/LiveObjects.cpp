#include "LiveObjects.h"

#include "DeleteSettings.h"

#include <atomic>

namespace {
std::atomic<LONG> live_objects{0};
}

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

HRESULT CanUnloadModule()
{
    if (live_objects.load() != 0 || g_DeleteSettings.HasRunningEngine())
        return S_FALSE;
    return S_OK;
}
