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
