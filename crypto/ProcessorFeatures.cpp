/*
 * Answers which AES and carry-less multiply instructions the program can use, from cpuid leaf 1
 * and, for the wide form, also leaf 7 and XCR0; a cpuid query that fails counts as a missing
 * feature.
 */
#include "crypto/ProcessorFeatures.h"

#include <cpuid.h>

static unsigned int FeatureWordEcx()
{
    unsigned int Eax, Ebx, Ecx, Edx;
    return __get_cpuid(1, &Eax, &Ebx, &Ecx, &Edx) ? Ecx : 0;
}

bool ProcessorHasAesInstructions()
{
    const unsigned int Ecx = FeatureWordEcx();
    return (Ecx & bit_AES) != 0 && (Ecx & bit_SSE4_1) != 0;
}

bool ProcessorHasCarrylessMultiply()
{
    return (FeatureWordEcx() & bit_PCLMUL) != 0;
}

// XCR0 bits 1 and 2: the system saves the SSE and AVX registers across a thread switch.
static bool SystemSavesWideRegisters()
{
    constexpr unsigned int SseAndAvxState = 0x6;
    unsigned int Low, High;
    __asm__("xgetbv" : "=a"(Low), "=d"(High) : "c"(0));
    (void)High;
    return (Low & SseAndAvxState) == SseAndAvxState;
}

bool ProcessorHasWideAesInstructions()
{
    const unsigned int Ecx = FeatureWordEcx();
    // The OSXSAVE test has to come before SystemSavesWideRegisters, because xgetbv faults as an
    // invalid instruction where the system has not enabled it.
    if (!ProcessorHasAesInstructions() || (Ecx & bit_OSXSAVE) == 0 || (Ecx & bit_AVX) == 0 ||
        !SystemSavesWideRegisters())
        return false;
    unsigned int Eax, Ebx, Leaf7Ecx, Edx;
    if (!__get_cpuid_count(7, 0, &Eax, &Ebx, &Leaf7Ecx, &Edx))
        return false;
    return (Ebx & bit_AVX2) != 0 && (Leaf7Ecx & bit_VAES) != 0;
}
