// An RC2 session cipher as the provider runs it: CBC from a zero IV, the chain carried from one
// call to the next until the final call, which pads (PKCS#5) or checks and strips the padding
// and starts the chain afresh.
#pragma once

#include "win32/HandleTable.h"
#include "win32/advapi32/LockedSecret.h"

#include <openssl/rc2.h>

#include <array>
#include <mutex>
#include <span>

namespace win32::crypt {

class Rc2Cbc {
public:
    static constexpr DWORD block_size = RC2_BLOCK;

    Rc2Cbc(std::span<const BYTE> key, int effective_bits);

    // The bytes an encryption of `length` bytes gives.
    static DWORD encrypted_length(DWORD length, bool final);
    // Enciphers in place; `data` holds room for encrypted_length(length, final) bytes. A call
    // that is not final takes whole blocks only (NTE_BAD_DATA).
    Result<DWORD> encrypt(BYTE *data, DWORD length, bool final);
    // Deciphers in place: whole blocks, and on the final call valid padding (NTE_BAD_DATA).
    Result<DWORD> decrypt(BYTE *data, DWORD length, bool final);

private:
    void restart_chain() { chain_.get().fill(0); }

    std::mutex lock_;
    LockedSecret<RC2_KEY> schedule_;
    LockedSecret<std::array<BYTE, block_size>> chain_;
};

} // namespace win32::crypt
