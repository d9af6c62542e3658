// What the processor offers the crypto library beyond plain x86-64, read once from cpuid.
#pragma once

// AES-NI; the AES code is also compiled for SSE4.1, so that is part of the answer.
bool ProcessorHasAesInstructions();
// PCLMULQDQ, which computes the sector whitening's CRC without tables.
bool ProcessorHasCarrylessMultiply();
