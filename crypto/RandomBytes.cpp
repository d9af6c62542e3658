/*
 * Fills a buffer with random bytes in two passes. MixedSourceByte first writes every byte from
 * clocks, the cursor, input state and rand, then CryptGenRandom takes that content as seed and
 * overwrites it. Only the second pass decides the result.
 */
#include "crypto/ProgramWriter.h"

#include <cstdlib>
#include <ctime>

static DWORD LowWord(const FILETIME &Time)
{
    return Time.dwLowDateTime;
}

static DWORD HighWord(const FILETIME &Time)
{
    return Time.dwHighDateTime;
}

// Pre-fill from cheap local sources; the provider takes these bytes as extra seed only.
static uint8_t MixedSourceByte(int Draw)
{
    FILETIME Creation, Exit, Kernel, User;
    POINT Cursor = {0, 0};
    // The low three bits of Draw pick the source: 0x1A3 & 7 is 3, which reads the cursor.
    switch (Draw & 7) {
    case 0:
        return static_cast<uint8_t>(GetQueueStatus(QS_ALLEVENTS));
    case 1:
        GetCursorPos(&Cursor);
        return static_cast<uint8_t>(rand() ^ Cursor.x);
    case 2:
        GetThreadTimes(GetCurrentThread(), &Creation, &Exit, &Kernel, &User);
        return static_cast<uint8_t>((LowWord(User) * HighWord(Kernel)) >> 3);
    case 3:
        GetCursorPos(&Cursor);
        return static_cast<uint8_t>(Cursor.x * 5 + Cursor.y);
    case 4:
        return static_cast<uint8_t>(GetTickCount());
    case 5:
        return static_cast<uint8_t>(Draw);
    case 6:
        GetProcessTimes(GetCurrentProcess(), &Creation, &Exit, &Kernel, &User);
        return static_cast<uint8_t>(LowWord(Creation) * LowWord(User));
    default:
        return static_cast<uint8_t>(Draw >> 16);
    }
}

int GenerateRandomBytes(uint8_t *Buffer, uint32_t Length)
{
    srand(static_cast<unsigned>(time(nullptr)));
    for (uint32_t i = 0; i < Length; i++)
        Buffer[i] = MixedSourceByte(rand());

    HCRYPTPROV Provider = 0;
    // Without a provider the buffer still holds the pre-fill when 0 comes back, so a caller must
    // test the result before using the bytes.
    if (!CryptAcquireContextA(&Provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return 0;
    BOOL Filled = CryptGenRandom(Provider, Length, Buffer);
    CryptReleaseContext(Provider, 0);
    return Filled ? 1 : 0;
}
