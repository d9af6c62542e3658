// The bytes the crypto tests feed and compare: random ones from a seeded generator, text as
// bytes, known-answer vectors read from hex, and digests written as lower-case hex.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace crypto_testing {

inline std::string ToHex(const uint8_t *Bytes, size_t Length)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < Length; ++i) {
        hex += digits[Bytes[i] >> 4];
        hex += digits[Bytes[i] & 15];
    }
    return hex;
}

inline std::string ToHex(const std::vector<uint8_t> &Bytes)
{
    return ToHex(Bytes.data(), Bytes.size());
}

inline std::vector<uint8_t> FromHex(const std::string &Hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < Hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(Hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A cipher's block of N bytes from its hex text.
template <size_t N>
std::array<uint8_t, N> BlockFromHex(const std::string &Hex)
{
    std::array<uint8_t, N> block{};
    const std::vector<uint8_t> bytes = FromHex(Hex);
    std::memcpy(block.data(), bytes.data(), std::min(bytes.size(), block.size()));
    return block;
}

inline std::vector<uint8_t> FromText(const std::string &Text)
{
    return std::vector<uint8_t>(Text.begin(), Text.end());
}

inline std::vector<uint8_t> RandomBytes(std::mt19937 &Random, size_t Length)
{
    std::vector<uint8_t> bytes(Length);
    for (auto &byte : bytes)
        byte = uint8_t(Random());
    return bytes;
}

} // namespace crypto_testing
