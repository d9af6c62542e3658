/*
 * Creates a zeroed crypto context with ChainId -1 on the process heap and destroys it again.
 */
#include "crypto/CryptoContext.h"
#include "crypto/Wipe.h"

#include <windows.h>

PCRYPTO_CONTEXT OpenCrypto()
{
    auto *Context = static_cast<PCRYPTO_CONTEXT>(HeapAlloc(GetProcessHeap(), 0, sizeof(CryptoContext)));
    if (Context == nullptr)
        return nullptr;
    VirtualLock(Context, sizeof(*Context));
    WipeMemory(Context, sizeof(*Context));
    Context->ChainId = -1;
    return Context;
}

void CloseCrypto(PCRYPTO_CONTEXT Context)
{
    if (Context == nullptr)
        return;
    // The wipe comes before the unlock and the free, while the memory still belongs to this
    // context.
    WipeMemory(Context, sizeof(*Context));
    VirtualUnlock(Context, sizeof(*Context));
    HeapFree(GetProcessHeap(), 0, Context);
}
