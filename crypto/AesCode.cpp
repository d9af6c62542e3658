#include "crypto/Aes.h"

#include <cpuid.h>

#include <atomic>

namespace {

// The instruction code also lets the compiler use SSE4.1, so both must be there.
bool ProcessorHasAesInstructions()
{
    unsigned int Eax, Ebx, Ecx, Edx;
    if (!__get_cpuid(1, &Eax, &Ebx, &Ecx, &Edx))
        return false;
    return (Ecx & bit_AES) != 0 && (Ecx & bit_SSE4_1) != 0;
}

const bool HasInstructions = ProcessorHasAesInstructions();

// Until the initialisers run it reads as zero, the tables, which work everywhere.
std::atomic<AES_CODE> CurrentCode{HasInstructions ? AesCodeInstructions : AesCodeTables};

} // namespace

AES_CODE GetAesCode()
{
    return CurrentCode.load(std::memory_order_relaxed);
}

AES_CODE SetAesCode(AES_CODE Code)
{
    CurrentCode.store(HasInstructions ? Code : AesCodeTables, std::memory_order_relaxed);
    return GetAesCode();
}
