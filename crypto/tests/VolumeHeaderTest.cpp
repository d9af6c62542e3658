/*
 * Tests opening a volume header with a password, on volumes written by a separate writer program
 * and on headers that MakeHeader assembles from the library's own parts. DecryptVolumeHeader gets
 * just the header bytes and the password and hands back a result code and, on success, a context
 * with the chain, PRF, key schedules and IV seed. That context goes to DecryptSectors to read data
 * and must then be given to CloseCrypto, which returns its pool block. Other tests cover refusals,
 * failed allocation, version fields and password lengths.
 */
#include "crypto/Cipher.h"
#include "crypto/Crc32.h"
#include "crypto/Hmac.h"
#include "crypto/Modes.h"
#include "crypto/VolumeHeader.h"
#include "crypto/Words.h"
#include "crypto/tests/program/SectorPattern.h"
#include "common/DriverPoolTag.h"
#include "nt/mm/Pool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The defaults give a header that opens, so a test changes only the field it is about. The PRF and
// chain are never written into the header as fields, so opening has to work them out from the
// password alone.
struct HeaderOptions {
    uint32_t prf = PRF_HMAC_SHA1;
    int chain = 1;
    std::string password = "correct horse";
    uint16_t minVersion = HEADER_MIN_PROGRAM_VERSION;
    uint16_t formatVersion = HEADER_FORMAT_VERSION;
};

// A header built here from the library's parts, for the cases the program never writes.
std::vector<uint8_t> MakeHeader(const HeaderOptions &o, unsigned seed = 7)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> header(VOLUME_HEADER_SIZE, 0);
    for (int i = 0; i < HEADER_SALT_SIZE; i++)
        header[i] = static_cast<uint8_t>(gen());
    for (int i = HEADER_KEY_AREA_OFFSET; i < VOLUME_HEADER_SIZE; i++)
        header[i] = static_cast<uint8_t>(gen());
    // These fields sit at fixed offsets, with numbers stored high byte first: a minimum version of
    // 0x0103 becomes 01 at byte 70 and 03 at byte 71.
    memcpy(&header[64], HEADER_MAGIC, 4);
    header[68] = static_cast<uint8_t>(o.formatVersion >> 8);
    header[69] = static_cast<uint8_t>(o.formatVersion);
    header[70] = static_cast<uint8_t>(o.minVersion >> 8);
    header[71] = static_cast<uint8_t>(o.minVersion);
    // Covers the plain key area, so it has to follow the random fill above and come before
    // encryption.
    StoreBe32(&header[72], Crc32(&header[HEADER_KEY_AREA_OFFSET], HEADER_KEY_AREA_SIZE));
    StoreBe64(&header[76], 0x01DB123456789ABCULL);
    StoreBe64(&header[84], 0x01DB123456789ABDULL);

    uint8_t derived[HEADER_DERIVED_KEY_SIZE];
    auto pw = reinterpret_cast<const uint8_t *>(o.password.data());
    // The same cut the program makes: only the first HEADER_MAX_PASSWORD bytes reach the key
    // derivation.
    size_t pwLength = std::min<size_t>(o.password.size(), HEADER_MAX_PASSWORD);
    if (o.prf == PRF_HMAC_SHA1)
        Pbkdf2HmacSha1(pw, pwLength, header.data(), HEADER_SALT_SIZE, HEADER_KDF_ITERATIONS, derived, sizeof(derived));
    else
        Pbkdf2HmacRipemd160(pw, pwLength, header.data(), HEADER_SALT_SIZE, HEADER_KDF_ITERATIONS, derived,
                            sizeof(derived));
    std::vector<uint8_t> schedules(MAX_CHAIN_SCHEDULE_SIZE);
    // The derived key starts with the IV seed, and the chain's keys follow it.
    InitChainKeys(o.chain, derived + HEADER_IV_SEED_SIZE, schedules.data());
    uint32_t iv[4], whitening[2];
    GetHeaderIv(derived, iv, whitening);
    // Encryption comes last, once every field and the checksum are in place.
    EncryptHeaderBuffer(&header[HEADER_ENCRYPTED_OFFSET], HEADER_ENCRYPTED_SIZE, schedules.data(), iv, whitening,
                        o.chain);
    return header;
}

// On VOLDRV_OK the caller owns the context and has to close it. The password goes in as a C
// string, so it ends at its first zero byte.
int Open(const std::vector<uint8_t> &header, const std::string &password, PCRYPTO_CONTEXT *context)
{
    return DecryptVolumeHeader(header.data(), password.c_str(), context);
}

// A volume written by the program's own build, through its writer program.
class ProgramVolume : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/korv-volume-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<uint8_t> Write(int programChain, const std::string &password, int sectors)
    {
        const fs::path file = dir / ("chain" + std::to_string(programChain));
        // The command goes through a shell with the password in single quotes, so a password used
        // here must not contain one.
        const std::string command = std::string(MAKE_VOLUME_PROGRAM) + " '" + file.string() + "' " +
                                    std::to_string(programChain) + " '" + password + "' " + std::to_string(sectors);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(file, std::ios::binary);
        // If the file could not be opened this returns an empty vector, which the caller's own
        // checks then report.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
};

TEST_F(ProgramVolume, ProgramChainsOpenAsDriverChainsAndTheirSectorsDecrypt)
{
    struct Pair {
        int program, driver;
    };
    // The writer program and the driver number their chains differently: the program's 2 is the
    // driver's 6, and its 3 is the driver's 2.
    for (Pair p : {Pair{1, 1}, Pair{2, 6}, Pair{3, 2}}) {
        const int sectors = 130; // a full write buffer and a partial one
        auto volume = Write(p.program, "opensesame", sectors);
        // The header takes as much room as one sector, so 130 sectors make a file of 131 such
        // units.
        ASSERT_EQ(volume.size(), static_cast<size_t>(VOLUME_HEADER_SIZE * (sectors + 1)));

        PCRYPTO_CONTEXT context = nullptr;
        ASSERT_EQ(DecryptVolumeHeader(volume.data(), "opensesame", &context), VOLDRV_OK) << p.program;
        EXPECT_EQ(context->ChainId, p.driver);
        EXPECT_EQ(context->Prf, static_cast<uint32_t>(PRF_HMAC_SHA1));
        EXPECT_EQ(context->IterationCount, 2000u);

        uint8_t *data = volume.data() + VOLUME_HEADER_SIZE;
        // Data sectors are numbered from 1, since the header fills the place of sector 0. Starting
        // at another number would give wrong IVs; in the buffer, sector k lies at (k - 1) *
        // SECTOR_SIZE.
        DecryptSectors(data, 1, sectors, context->KeySchedules, context->IvSeed, context->ChainId);
        for (int k = 1; k <= sectors; k++) {
            uint8_t expected[SECTOR_SIZE];
            SectorPattern(k, expected);
            ASSERT_EQ(memcmp(data + (k - 1) * SECTOR_SIZE, expected, SECTOR_SIZE), 0) << "sector " << k;
        }
        CloseCrypto(context);
    }
}

TEST_F(ProgramVolume, PasswordsAreTheirFirst64Bytes)
{
    const std::string first64(64, 'p');
    // With no data sectors the file is the header alone, which is enough to test passwords.
    auto volume = Write(1, first64 + "ignored tail", 0);
    PCRYPTO_CONTEXT context = nullptr;
    ASSERT_EQ(DecryptVolumeHeader(volume.data(), first64.c_str(), &context), VOLDRV_OK);
    CloseCrypto(context);
    // One byte fewer must fail, which shows that all 64 bytes count and not some shorter prefix.
    EXPECT_EQ(DecryptVolumeHeader(volume.data(), first64.substr(0, 63).c_str(), &context),
              VOLDRV_ERR_BAD_PASSWORD);
    EXPECT_EQ(context, nullptr);
}

TEST(VolumeHeader, RipemdHeaderOpensWithTheSecondPrf)
{
    HeaderOptions o;
    o.prf = PRF_HMAC_RIPEMD160;
    o.chain = 13;
    PCRYPTO_CONTEXT context = nullptr;
    ASSERT_EQ(Open(MakeHeader(o), o.password, &context), VOLDRV_OK);
    EXPECT_EQ(context->Prf, static_cast<uint32_t>(PRF_HMAC_RIPEMD160));
    EXPECT_EQ(context->ChainId, 13);
    CloseCrypto(context);
}

TEST(VolumeHeader, EveryChainOpensAndKeepsOnlyItsDataKeys)
{
    for (int chain = 1; chain <= 13; chain++) {
        HeaderOptions o;
        o.chain = chain;
        // The chain number is also the seed, so every chain gets its own salt and key area.
        auto header = MakeHeader(o, chain);
        PCRYPTO_CONTEXT context = nullptr;
        ASSERT_EQ(Open(header, o.password, &context), VOLDRV_OK) << chain;
        EXPECT_EQ(context->ChainId, chain);
        EXPECT_EQ(context->VolumeCreationTime, 0x01DB123456789ABCULL);
        EXPECT_EQ(context->HeaderTime, 0x01DB123456789ABDULL);
        EXPECT_EQ(memcmp(context->Salt, header.data(), HEADER_SALT_SIZE), 0);
        // The data IV seed is the first part of the decrypted key area, and the data keys start
        // right after it.
        EXPECT_EQ(memcmp(context->IvSeed, context->KeyArea, HEADER_IV_SEED_SIZE), 0);
        EXPECT_EQ(context->Reserved, 0u);

        // The schedules are exactly those of the key area; nothing of a trial's header key
        // stays behind in the rest of the area.
        std::vector<uint8_t> expected(MAX_CHAIN_SCHEDULE_SIZE, 0);
        InitChainKeys(chain, context->KeyArea + HEADER_IV_SEED_SIZE, expected.data());
        EXPECT_EQ(memcmp(context->KeySchedules, expected.data(), MAX_CHAIN_SCHEDULE_SIZE), 0) << chain;
        CloseCrypto(context);
    }
}

TEST(VolumeHeader, RefusalsGiveTheirResultAndNoContext)
{
    HeaderOptions newer;
    // One above 0x0102, the highest minimum version that the tests below expect to open.
    newer.minVersion = 0x0103;
    std::vector<uint8_t> random(VOLUME_HEADER_SIZE);
    std::mt19937 gen(42);
    for (auto &b : random)
        b = static_cast<uint8_t>(gen());
    auto flipped = MakeHeader(HeaderOptions{});
    // In CBC a changed ciphertext bit spoils only its own block and the next, so the magic near
    // the start still decrypts correctly and the key-area checksum has to catch this. The result
    // is the same as for a wrong password.
    flipped[300] ^= 0x10;

    struct Case {
        const char *what;
        std::vector<uint8_t> header;
        std::string password;
        int result;
    };
    const Case cases[] = {
        {"wrong password", MakeHeader(HeaderOptions{}), "incorrect horse", VOLDRV_ERR_BAD_PASSWORD},
        {"not a header", random, "correct horse", VOLDRV_ERR_BAD_PASSWORD},
        {"one key-area bit flipped", flipped, "correct horse", VOLDRV_ERR_BAD_PASSWORD},
        {"newer program needed", MakeHeader(newer), "correct horse", VOLDRV_ERR_NEWER_VERSION},
    };
    for (const Case &c : cases) {
        // A non-null dummy that is never dereferenced: the null check below passes only if the
        // call itself cleared the pointer.
        PCRYPTO_CONTEXT context = reinterpret_cast<PCRYPTO_CONTEXT>(1);
        EXPECT_EQ(Open(c.header, c.password, &context), c.result) << c.what;
        EXPECT_EQ(context, nullptr) << c.what;
    }
}

TEST(VolumeHeader, NoPoolForTheContextGivesNoMemory)
{
    auto failure = nt::mm::PoolFailure::every_allocation_with_tag(VOLDRV_POOL_TAG);
    PCRYPTO_CONTEXT context = reinterpret_cast<PCRYPTO_CONTEXT>(1);
    EXPECT_EQ(Open(MakeHeader(HeaderOptions{}), "correct horse", &context), VOLDRV_ERR_NO_MEMORY);
    EXPECT_EQ(context, nullptr);
    // Exactly one tagged allocation is tried, and its refusal ends the attempt.
    EXPECT_EQ(failure.failures(), 1u);
}

TEST(VolumeHeader, ContextsLiveInTaggedPoolAndAreReturned)
{
    // Counts are compared with this starting point, so blocks that were already live do not
    // matter.
    const auto before = nt::mm::pool_usage(VOLDRV_POOL_TAG);
    PCRYPTO_CONTEXT context = nullptr;
    ASSERT_EQ(Open(MakeHeader(HeaderOptions{}), "correct horse", &context), VOLDRV_OK);
    EXPECT_EQ(nt::mm::pool_usage(VOLDRV_POOL_TAG).live_blocks, before.live_blocks + 1);
    CloseCrypto(context);
    EXPECT_EQ(nt::mm::pool_usage(VOLDRV_POOL_TAG).live_blocks, before.live_blocks);
}

TEST(VolumeHeader, VersionsThatStillOpen)
{
    struct Versions {
        uint16_t format, minimum;
    };
    // Format versions from 0x0000 to 0xFFFF open alike, so that field does not decide. The minimum
    // version does, and values up to 0x0102 are accepted.
    for (Versions v : {Versions{0x0200, 0x0102}, Versions{0x0000, 0x0001}, Versions{0xFFFF, 0x0000},
                       Versions{0x0100, 0x0102}}) {
        HeaderOptions o;
        o.formatVersion = v.format;
        o.minVersion = v.minimum;
        PCRYPTO_CONTEXT context = nullptr;
        EXPECT_EQ(Open(MakeHeader(o), o.password, &context), VOLDRV_OK) << v.format << " " << v.minimum;
        CloseCrypto(context);
    }
}

TEST(VolumeHeader, EmptyAndLongestPasswordsAreKeys)
{
    // The two ends of the accepted range, 0 and 64 bytes; anything past 64 is cut off.
    for (const std::string &password : {std::string(), std::string(64, 'z')}) {
        HeaderOptions o;
        o.password = password;
        o.chain = 2;
        PCRYPTO_CONTEXT context = nullptr;
        EXPECT_EQ(Open(MakeHeader(o), password, &context), VOLDRV_OK) << password.size();
        CloseCrypto(context);
    }
}

} // namespace
