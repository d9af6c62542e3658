#include "win32/ole32/Apartment.h"

#include <objbase.h>

namespace win32::com {
namespace {

// Every successful CoInitialize, the repeated ones included, is matched by one CoUninitialize.
thread_local unsigned initializations = 0;

} // namespace

bool thread_is_initialized()
{
    return initializations != 0;
}

} // namespace win32::com

HRESULT WINAPI CoInitialize(LPVOID pvReserved)
{
    if (pvReserved != nullptr)
        return E_INVALIDARG;
    return win32::com::initializations++ == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize()
{
    if (win32::com::initializations != 0)
        --win32::com::initializations;
}
