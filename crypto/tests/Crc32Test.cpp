#include "crypto/Crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The CRC one bit at a time, straight from the definition, to check the table against.
uint32_t BitwiseCrc32(const std::vector<uint8_t> &Data)
{
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t byte : Data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

uint32_t Crc32OfText(const std::string &Text)
{
    return Crc32(reinterpret_cast<const uint8_t *>(Text.data()), Text.size());
}

TEST(Crc32, KnownMessagesGiveTheirCheckValues)
{
    const struct {
        std::string Text;
        uint32_t Crc;
    } cases[] = {
        {"", 0x00000000},
        {"a", 0xE8B7BE43},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Crc32OfText(c.Text), c.Crc) << '"' << c.Text << '"';
}

TEST(Crc32, EmptyBufferWithoutDataPointerIsZero)
{
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

TEST(Crc32, EveryByteValueMatchesTheBitwiseDefinition)
{
    // Each single byte selects one table entry; a long random buffer exercises the chaining.
    for (int value = 0; value < 256; ++value) {
        const std::vector<uint8_t> one = {uint8_t(value)};
        EXPECT_EQ(Crc32(one.data(), one.size()), BitwiseCrc32(one)) << "byte " << value;
    }
    std::mt19937 random(3);
    std::vector<uint8_t> data(4099);
    for (auto &byte : data)
        byte = uint8_t(random());
    EXPECT_EQ(Crc32(data.data(), data.size()), BitwiseCrc32(data));
}

TEST(Crc32, WordCrcIsTheCrcOfItsLittleEndianBytes)
{
    for (uint32_t word : {0x00000000u, 0xFFFFFFFFu, 0x12345678u, 0x80000001u, 0x000000FFu}) {
        const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16),
                                  uint8_t(word >> 24)};
        EXPECT_EQ(Crc32Word(word), Crc32(bytes, sizeof bytes)) << std::hex << word;
    }
}

// Sector whitening runs the word CRC on the processor's carry-less multiply where it has one.
TEST(Crc32, WordCrcIsTheByteCrcOnRandomWords)
{
    std::mt19937 random(20261219);
    for (int trial = 0; trial < 100000; ++trial) {
        const uint32_t word = static_cast<uint32_t>(random());
        const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16),
                                  uint8_t(word >> 24)};
        ASSERT_EQ(Crc32Word(word), Crc32(bytes, sizeof bytes)) << std::hex << word;
    }
}

} // namespace
