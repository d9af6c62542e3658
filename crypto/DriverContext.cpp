/*
 * Allocates and releases the driver's crypto contexts from nonpaged pool, which stays resident and
 * can be read at raised IRQL.
 */
#include "common/DriverPoolTag.h"
#include "crypto/CryptoContext.h"
#include "crypto/Wipe.h"

#include <ntddk.h>

PCRYPTO_CONTEXT OpenCrypto()
{
    auto *Context = static_cast<PCRYPTO_CONTEXT>(
        ExAllocatePoolWithTag(NonPagedPool, sizeof(CryptoContext), VOLDRV_POOL_TAG));
    if (Context == nullptr)
        return nullptr;
    // The pool block is not zeroed; other fields must be filled before they are read.
    Context->ChainId = -1;
    return Context;
}

void CloseCrypto(PCRYPTO_CONTEXT Context)
{
    if (Context == nullptr)
        return;
    WipeMemory(Context, sizeof(*Context));
    ExFreePoolWithTag(Context, VOLDRV_POOL_TAG);
}
