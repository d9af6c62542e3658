// What the processor offers the crypto library beyond plain x86-64, read once from cpuid.
#pragma once

// AES-NI; the AES code is also compiled for SSE4.1, so that is part of the answer.
bool ProcessorHasAesInstructions();
// PCLMULQDQ, which computes the sector whitening's CRC without tables.
bool ProcessorHasCarrylessMultiply();
// VAES on 256-bit registers (AVX2, and a system that saves those registers): two AES blocks per
// instruction, twice the decryption of AES-NI alone.
bool ProcessorHasWideAesInstructions();
