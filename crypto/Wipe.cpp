#include "crypto/Wipe.h"

#include <cstring>

void WipeMemory(void *Buffer, size_t Length)
{
    volatile unsigned char *p = static_cast<volatile unsigned char *>(Buffer);
    while (Length--)
        *p++ = 0;
    // Keep the stores ordered before whatever frees the memory.
    __asm__ __volatile__("" : : "r"(Buffer) : "memory");
}
