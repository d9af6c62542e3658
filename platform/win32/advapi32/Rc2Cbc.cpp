/*
 * Encrypts and decrypts buffers in place with RC2 in CBC mode. The key schedule is set once, while
 * the chaining block carries over between calls and returns to zeros after a final one. Both
 * directions share that block and one lock, so a message must be finished before another begins on
 * the same object.
 */
#include "win32/advapi32/Rc2Cbc.h"

#include <winerror.h>

#include <algorithm>

namespace win32::crypt {
namespace {

Result<DWORD> bad_data()
{
    return platform::fail(static_cast<DWORD>(NTE_BAD_DATA));
}

// PKCS#5: n bytes of value n, n from 1 to a whole block.
bool padding_is_valid(const BYTE *block_end, DWORD length, BYTE pad)
{
    // `pad > length` keeps the scan from starting before the buffer.
    if (pad == 0 || pad > Rc2Cbc::block_size || pad > length)
        return false;
    return std::all_of(block_end - pad, block_end, [pad](BYTE b) { return b == pad; });
}

} // namespace

Rc2Cbc::Rc2Cbc(std::span<const BYTE> key, int effective_bits)
{
    RC2_set_key(&schedule_.get(), static_cast<int>(key.size()), key.data(), effective_bits);
    restart_chain();
}

DWORD Rc2Cbc::encrypted_length(DWORD length, bool final)
{
    // Whole blocks still gain one: 8 bytes become 16, 5 become 8.
    return final ? (length / block_size + 1) * block_size : length;
}

Result<DWORD> Rc2Cbc::encrypt(BYTE *data, DWORD length, bool final)
{
    std::lock_guard guard(lock_);
    if (!final && length % block_size != 0)
        return bad_data();
    DWORD total = encrypted_length(length, final);
    // Five final bytes get three of value 3; a call that is not final adds none.
    std::fill(data + length, data + total, static_cast<BYTE>(total - length));
    RC2_cbc_encrypt(data, data, total, &schedule_.get(), chain_.get().data(), RC2_ENCRYPT);
    if (final)
        restart_chain();
    return total;
}

Result<DWORD> Rc2Cbc::decrypt(BYTE *data, DWORD length, bool final)
{
    std::lock_guard guard(lock_);
    if (length % block_size != 0 || (final && length == 0)) {
        if (final)
            restart_chain();
        return bad_data();
    }
    RC2_cbc_encrypt(data, data, length, &schedule_.get(), chain_.get().data(), RC2_DECRYPT);
    if (!final)
        return length;
    // Restarted before the padding check, so bad padding does not affect the next message.
    restart_chain();
    BYTE pad = data[length - 1];
    if (!padding_is_valid(data + length, length, pad))
        return bad_data();
    return length - pad;
}

} // namespace win32::crypt
