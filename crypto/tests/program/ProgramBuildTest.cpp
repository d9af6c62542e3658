/*
 * Checks the cipher tables, the buffered sector writer and the header writer through the same
 * calls that create a volume. The sector tests share a fixture that makes a real context from a
 * header and puts a counting target behind a handle, so that a test can see both the buffer and
 * what reached the target. The fixture's buffer, fill and number carry over from call to call
 * within a test, as the writer expects. The header tests compare fresh headers and contexts, and
 * switch the random provider off and on again to reach the failure path.
 */
#include "crypto/CipherTable.h"
#include "crypto/Modes.h"
#include "crypto/ProgramWriter.h"
#include "crypto/tests/program/SectorPattern.h"
#include "win32/HandleTable.h"
#include "win32/advapi32/CryptProvider.h"
#include "win32/user32/MessageSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

TEST(ProgramTables, HoldThreeSingleCipherChains)
{
    struct Row {
        int chain;
        uint32_t cipher;
        const char *name;
        uint32_t block, key, schedule;
    };
    const Row rows[] = {
        {1, APP_CIPHER_AES, "AES", 16, 32, 488},
        {2, APP_CIPHER_TWOFISH, "Twofish", 16, 32, 4288},
        {3, APP_CIPHER_BLOWFISH, "Blowfish", 8, 56, 4168},
    };
    // First and last cipher being equal, with 0 as the next one, shows that each chain holds
    // exactly one cipher.
    for (const Row &r : rows) {
        EXPECT_EQ(GetFirstChainCipher(r.chain), r.cipher);
        EXPECT_EQ(GetLastChainCipher(r.chain), r.cipher);
        EXPECT_EQ(GetNextChainCipher(r.chain, r.cipher), 0u);
        const CipherDescriptor *d = GetCipherDescriptor(r.cipher);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->Name, r.name);
        EXPECT_EQ(d->BlockSize, r.block);
        EXPECT_EQ(d->KeySize, r.key);
        EXPECT_EQ(d->ScheduleSize, r.schedule);
    }
    // 0 ends the walk over the chains. The largest key, 56 bytes, comes from the Blowfish row; the
    // other two need 32.
    EXPECT_EQ(GetNextChain(3), 0);
    EXPECT_EQ(GetMaxChainKeySize(), 56u);
    EXPECT_EQ(GetCipherDescriptor(4), nullptr);
}

// A write target that counts the writes it gets and can be told to take fewer bytes.
class CountingTarget : public win32::HandleObject {
public:
    win32::Result<DWORD> write(const void *data, DWORD length) override
    {
        // Comparing before subtracting keeps the unsigned length from wrapping. With short_by at
        // 512, a write of 1024 takes 512 bytes and a write of 512 takes none.
        DWORD taken = length > short_by ? length - short_by : 0;
        // Records the length asked for, not the length taken, so a short write still shows its
        // full request here.
        writes.push_back(length);
        bytes.insert(bytes.end(), static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + taken);
        return taken;
    }
    DWORD short_by = 0;
    std::vector<DWORD> writes;
    std::vector<uint8_t> bytes;
};

class SectorWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = Fmt_InitVolumeHeader(header, 1, "sector writer", nullptr);
        ASSERT_NE(context, nullptr);
        // The test keeps its own reference next to the one behind the handle, so it can read the
        // counters and set short_by while the writer uses the handle.
        target = std::make_shared<CountingTarget>();
        handle = win32::insert_handle(target);
    }
    void TearDown() override
    {
        CloseHandle(handle);
        CloseCrypto(context);
    }
    // Writes the next count sectors, going on from where the last call stopped. The writer
    // advances number through its pointer, so the pattern follows it without help from k. Stops at
    // the first failure and returns 0.
    int WriteSectors(int count)
    {
        uint8_t sector[SECTOR_SIZE];
        for (int k = 0; k < count; k++) {
            SectorPattern(number, sector);
            if (!WriteEncryptedSector(handle, sector, buffer.data(), &fill, &number, context))
                return 0;
        }
        return 1;
    }

    uint8_t header[VOLUME_HEADER_SIZE];
    PCRYPTO_CONTEXT context = nullptr;
    std::shared_ptr<CountingTarget> target;
    HANDLE handle = nullptr;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(SECTOR_WRITE_BUFFER_SIZE);
    uint32_t fill = 0;
    uint64_t number = 1;
};

TEST_F(SectorWriterTest, WritesOnlyWholeBuffersOf128Sectors)
{
    // 127 sectors leave the buffer one short, so nothing is sent. The 128th fills it, causes one
    // write of the whole buffer and sets fill back to 0, while number has moved from 1 to 129.
    ASSERT_TRUE(WriteSectors(127));
    EXPECT_TRUE(target->writes.empty());
    EXPECT_EQ(fill, 127u * SECTOR_SIZE);
    ASSERT_TRUE(WriteSectors(1));
    EXPECT_EQ(target->writes, std::vector<DWORD>{SECTOR_WRITE_BUFFER_SIZE});
    EXPECT_EQ(fill, 0u);
    EXPECT_EQ(number, 129u);
}

TEST_F(SectorWriterTest, EncryptsACopyWithItsOwnSectorNumber)
{
    uint8_t plain[SECTOR_SIZE];
    SectorPattern(1, plain);
    uint8_t kept[SECTOR_SIZE];
    // The copy is taken before the call, so a writer that encrypted the caller's sector in place
    // would be caught.
    memcpy(kept, plain, sizeof(plain));
    ASSERT_TRUE(WriteEncryptedSector(handle, plain, buffer.data(), &fill, &number, context));
    EXPECT_EQ(memcmp(plain, kept, sizeof(plain)), 0);

    uint8_t expected[SECTOR_SIZE];
    memcpy(expected, plain, sizeof(plain));
    // Encrypts one sector as sector 1 directly with the context's keys and seed. The buffer must
    // match this byte for byte, which ties the writer to the number that was current before the
    // call.
    EncryptSectors(expected, 1, 1, context->KeySchedules, context->IvSeed, context->ChainId);
    EXPECT_EQ(memcmp(buffer.data(), expected, SECTOR_SIZE), 0);
    EXPECT_NE(memcmp(buffer.data(), plain, SECTOR_SIZE), 0);

    // The same plain sector written again lands as different bytes: its number moved on.
    ASSERT_TRUE(WriteEncryptedSector(handle, plain, buffer.data(), &fill, &number, context));
    EXPECT_NE(memcmp(buffer.data(), buffer.data() + SECTOR_SIZE, SECTOR_SIZE), 0);
}

TEST_F(SectorWriterTest, AShortWriteFailsAndTheFullBufferTakesNoMore)
{
    // The target takes all but 512 bytes of the full buffer. The 128th sector therefore fails, and
    // fill stays at the full size instead of going back to 0.
    target->short_by = 512;
    EXPECT_EQ(WriteSectors(128), 0);
    EXPECT_EQ(fill, static_cast<uint32_t>(SECTOR_WRITE_BUFFER_SIZE));
    uint8_t sector[SECTOR_SIZE] = {};
    // With fill already at the end there is no room for another sector. The call must be refused
    // and leave fill alone, or it would write past the buffer.
    EXPECT_EQ(WriteEncryptedSector(handle, sector, buffer.data(), &fill, &number, context), 0);
    EXPECT_EQ(fill, static_cast<uint32_t>(SECTOR_WRITE_BUFFER_SIZE));
}

TEST(HeaderWriter, EveryHeaderIsNew)
{
    uint8_t first[VOLUME_HEADER_SIZE], second[VOLUME_HEADER_SIZE];
    PCRYPTO_CONTEXT a = Fmt_InitVolumeHeader(first, 2, "same password", nullptr);
    PCRYPTO_CONTEXT b = Fmt_InitVolumeHeader(second, 2, "same password", nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    int equal = 0;
    // Counts equal bytes at equal positions in the encrypted part only; the salt is compared
    // separately below.
    for (int i = HEADER_ENCRYPTED_OFFSET; i < VOLUME_HEADER_SIZE; i++)
        equal += first[i] == second[i];
    // Random bytes agree by chance about once in 256.
    EXPECT_LT(equal, 16);
    EXPECT_NE(memcmp(first, second, HEADER_SALT_SIZE), 0);
    EXPECT_NE(memcmp(a->IvSeed, b->IvSeed, HEADER_IV_SEED_SIZE), 0);
    EXPECT_EQ(a->ChainId, 2);
    CloseCrypto(a);
    CloseCrypto(b);
}

TEST(HeaderWriter, TheHeaderCarriesNoPlainMagic)
{
    uint8_t header[VOLUME_HEADER_SIZE];
    PCRYPTO_CONTEXT context = Fmt_InitVolumeHeader(header, 3, "pw", nullptr);
    ASSERT_NE(context, nullptr);
    // A header left unencrypted would show the magic at this offset. Random bytes would match all
    // 4 of them about once in 2^32.
    EXPECT_NE(memcmp(header + HEADER_ENCRYPTED_OFFSET, HEADER_MAGIC, 4), 0);
    CloseCrypto(context);
}

TEST(HeaderWriter, WithoutARandomSourceThereIsNoContextAndNoMessage)
{
    // The sink is shared by the whole process, so messages from earlier tests have to go before
    // this one can expect it to be empty.
    win32::ui::MessageSink::instance().clear();
    win32::crypt::set_provider_available(false);
    uint8_t header[VOLUME_HEADER_SIZE];
    // Starts at the success value, so seeing HEADER_WRITE_NO_RANDOM below proves that the call
    // stored it.
    int failure = HEADER_WRITE_DONE;
    // EXPECT rather than ASSERT matters here: the test goes on after a failure and still reaches
    // the line that makes the provider available again for later tests.
    EXPECT_EQ(Fmt_InitVolumeHeader(header, 1, "pw", &failure), nullptr);
    EXPECT_EQ(failure, HEADER_WRITE_NO_RANDOM);
    win32::crypt::set_provider_available(true);
    EXPECT_TRUE(win32::ui::MessageSink::instance().shown().empty());

    uint8_t bytes[32];
    win32::crypt::set_provider_available(false);
    EXPECT_EQ(GenerateRandomBytes(bytes, sizeof(bytes)), 0);
    win32::crypt::set_provider_available(true);
    EXPECT_EQ(GenerateRandomBytes(bytes, sizeof(bytes)), 1);
}

} // namespace
