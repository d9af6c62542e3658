/*
 * Holds one process-wide module for resource lookups, falling back to the program's own executable
 * while none is set.
 */
#include "afxwin.h"

#include <atomic>

namespace {
std::atomic<HINSTANCE> resource_module{nullptr};
}

HINSTANCE AfxGetResourceHandle()
{
    HINSTANCE module = resource_module.load();
    return module ? module : GetModuleHandleA(nullptr);
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    resource_module.store(hInstResource);
}
