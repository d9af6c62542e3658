#include "crypto/Aes.h"
#include "crypto/ProcessorFeatures.h"

#include <atomic>

namespace {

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
