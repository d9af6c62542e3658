// Hash objects of the provider. MD5 is the one algorithm the programs hash with.
#pragma once

#include "win32/advapi32/CryptProvider.h"
#include "win32/advapi32/LockedSecret.h"

#include <openssl/md5.h>

#include <array>
#include <memory>
#include <mutex>
#include <span>

namespace win32::crypt {

using Md5Value = std::array<BYTE, MD5_DIGEST_LENGTH>;

class Md5Hash {
public:
    explicit Md5Hash(std::shared_ptr<const ProviderContext> provider);

    // False once the value was taken: a finished hash takes no more data.
    bool add(std::span<const BYTE> data);
    // Finishes the hash at the first call.
    const Md5Value &value();
    const ProviderContext &provider() const { return *provider_; }

private:
    std::mutex lock_;
    std::shared_ptr<const ProviderContext> provider_;
    LockedSecret<MD5_CTX> state_;
    LockedSecret<Md5Value> value_;
    bool finished_ = false;
};

std::shared_ptr<Md5Hash> find_hash(HCRYPTHASH hash);

} // namespace win32::crypt
