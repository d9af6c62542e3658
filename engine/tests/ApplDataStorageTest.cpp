// Protected data files on a machine: cipher texts as the machine's provider gives them, reading
// back under the same and under another pass phrase, the bounds of the transfer buffer, a failed
// write keeping the old file, damaged files, and the file hidden after every access.
#include "OnAMachineForTheDataFiles.h"

#include "engine/ApplDataStorage.h"

namespace engine::testing {
namespace {

// Drives CApplDataStorage through two helpers that build a fresh storage object for a single write
// or read, so nothing but the file carries over from one call to the next. Expected cipher texts
// come from reference_cipher_text, which lets a test check what a write left on disk or place a
// file the program never wrote. The provider chosen with use_provider stays in force for later
// calls of the same test, so its order relative to put and get matters.
constexpr const char *file_name = "Data.bin";
constexpr const char *pass_phrase = "file pass phrase";

class ProtectedDataFile : public OnAMachineForTheDataFiles {
protected:
    // PutData takes the length by pointer, so a local copy is passed. The result is handed back
    // unchecked because several tests expect a refusal.
    BOOL put(const Bytes &data, const char *phrase = pass_phrase)
    {
        CApplDataStorage storage;
        storage.Init(file_name, phrase);
        DWORD length = static_cast<DWORD>(data.size());
        return storage.PutData(data.data(), &length);
    }
    // What a read delivers into a buffer of the given capacity, or nothing.
    std::optional<Bytes> get(DWORD capacity, const char *phrase = pass_phrase)
    {
        CApplDataStorage storage;
        storage.Init(file_name, phrase);
        // The 0xA5 filling makes stray writes visible: after a failed read the buffer must still
        // hold it, and the length must still equal the capacity. On success the buffer is cut to
        // the delivered length, so a comparison covers both size and content.
        Bytes buffer(capacity, 0xA5);
        DWORD length = capacity;
        if (!storage.GetData(buffer.data(), &length)) {
            EXPECT_EQ(length, capacity) << "a failed read leaves the length";
            EXPECT_EQ(buffer, Bytes(capacity, 0xA5)) << "a failed read leaves the buffer";
            return std::nullopt;
        }
        buffer.resize(length);
        return buffer;
    }
};

TEST_F(ProtectedDataFile, EachKindOfProviderWritesItsCipherTextAndReadsItBack)
{
    Bytes data = random_bytes(1024, 1);
    for (const char *strength : {"strong", "base"}) {
        SCOPED_TRACE(strength);
        use_provider(strength);
        ASSERT_TRUE(put(data));
        EXPECT_EQ(file_bytes(file_name), reference_cipher_text(strength, pass_phrase, data));
        // Padding always adds at least one byte, and 1024 is already a multiple of the 8-byte
        // block, so a whole block is added: 1024 + 8 = 1032.
        EXPECT_EQ(file_bytes(file_name).size(), 1032u);
        EXPECT_EQ(get(1024), data);
        EXPECT_TRUE(shown_texts().empty());
    }
}

TEST_F(ProtectedDataFile, AFileOfTheOtherKindOfProviderReadsAsNothing)
{
    Bytes data = random_bytes(1024, 2);
    // The file is placed directly, so the strong provider meets a base cipher text. The second
    // read then succeeds on the same file, which shows that the failed one did not spoil it.
    put_file(file_name, reference_cipher_text("base", pass_phrase, data));
    use_provider("strong");
    EXPECT_EQ(get(1024), std::nullopt);
    use_provider("base");
    EXPECT_EQ(get(1024), data);
}

TEST_F(ProtectedDataFile, AFileReadsBackOnAMachineWhereTheProgramNeverWrote)
{
    Bytes data = random_bytes(1024, 13);
    put_file(file_name, reference_cipher_text("strong", pass_phrase, data));
    // Without this precondition the check after the read would prove nothing, since a key set
    // might already be there.
    ASSERT_FALSE(user_has_key_set());
    EXPECT_EQ(get(1024), data);
    EXPECT_FALSE(user_has_key_set()) << "a read makes no key set";
    ASSERT_TRUE(put(data));
    EXPECT_TRUE(user_has_key_set()) << "the first write makes the user's key set";
    EXPECT_TRUE(shown_texts().empty());
}

TEST_F(ProtectedDataFile, AnotherPassPhraseOrAPlainReadDeliversNothingAsEnciphered)
{
    Bytes data = random_bytes(1024, 3);
    ASSERT_TRUE(put(data));
    EXPECT_EQ(get(1024, "another pass phrase"), std::nullopt);
    Bytes plain(data.size(), 'p');
    ASSERT_TRUE(put(plain, ""));
    EXPECT_EQ(file_bytes(file_name), plain) << "without a pass phrase the bytes go as they are";
    EXPECT_EQ(get(1024, ""), plain);
    // The file now holds unenciphered bytes, so a read that deciphers must fail rather than hand
    // them over as they stand.
    EXPECT_EQ(get(1024), std::nullopt);
}

TEST_F(ProtectedDataFile, ASmallBufferTakesTheFirstBytes)
{
    Bytes data = random_bytes(1024, 4);
    for (const char *phrase : {pass_phrase, ""}) {
        SCOPED_TRACE(phrase);
        ASSERT_TRUE(put(data, phrase));
        // A buffer that is too small is no failure: the read succeeds with the first 100 of 1024
        // bytes. The caller can't tell from the result that more was there.
        EXPECT_EQ(get(100, phrase), Bytes(data.begin(), data.begin() + 100));
        EXPECT_EQ(get(4096, phrase), data);
    }
}

TEST_F(ProtectedDataFile, TheBufferHoldsDataUpToOneByteBelowItsSize)
{
    // Padding needs at least one byte, so the largest accepted data fills the transfer buffer
    // exactly once enciphered.
    Bytes largest = random_bytes(APPLDATA_MAX_PLAIN_DATA, 5);
    ASSERT_TRUE(put(largest));
    EXPECT_EQ(file_bytes(file_name).size(), size_t{APPLDATA_BUFFER_SIZE});
    EXPECT_EQ(get(APPLDATA_BUFFER_SIZE), largest);

    Bytes kept = file_bytes(file_name);
    EXPECT_FALSE(put(random_bytes(APPLDATA_BUFFER_SIZE, 6)));
    // The text names the size after padding: 1048576 bytes of data plus a full block of 8 make
    // 1048584.
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"bytes required:1048584.\n Err\n"});
    EXPECT_EQ(file_bytes(file_name), kept) << "refused data leaves the old file";
    EXPECT_TRUE(hidden(file_name));
}

TEST_F(ProtectedDataFile, AWriteThatCannotBeMadeKeepsTheOldFileAndFails)
{
    Bytes old = random_bytes(1024, 7);
    ASSERT_TRUE(put(old));
    Bytes kept = file_bytes(file_name);
    // The new content cannot be written where it is prepared.
    std::filesystem::create_directory(system_file(std::string(file_name) + ".new"));
    // The directory occupies the name of the new file, so both the enciphered and the plain write
    // fail before the old file is replaced.
    EXPECT_FALSE(put(random_bytes(1024, 8)));
    EXPECT_FALSE(put(random_bytes(1024, 8), ""));
    EXPECT_EQ(file_bytes(file_name), kept);
    EXPECT_EQ(get(1024), old);
    EXPECT_TRUE(hidden(file_name));
}

TEST_F(ProtectedDataFile, TheFileIsHiddenAfterEveryAccess)
{
    ASSERT_TRUE(put(random_bytes(64, 9)));
    EXPECT_TRUE(hidden(file_name));
    // Clearing the attribute first makes the next check depend on the read itself and not on the
    // earlier write. The same is done again before the read that fails.
    SetFileAttributesA(windows_path(file_name).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(get(64).has_value());
    EXPECT_TRUE(hidden(file_name));
    SetFileAttributesA(windows_path(file_name).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(get(64, "wrong").has_value());
    EXPECT_TRUE(hidden(file_name));
    EXPECT_FALSE(exists(std::string(file_name) + ".new"));
}

TEST_F(ProtectedDataFile, NoPathOrNoFileReadsNothing)
{
    // Init is never called on this object, so it has no path, and both directions must return
    // false.
    CApplDataStorage unbound;
    BYTE buffer[8] = {};
    DWORD length = sizeof buffer;
    EXPECT_FALSE(unbound.GetData(buffer, &length));
    EXPECT_FALSE(unbound.PutData(buffer, &length));
    EXPECT_EQ(get(8), std::nullopt);
    EXPECT_EQ(get(8, ""), std::nullopt);
}

TEST_F(ProtectedDataFile, APassPhraseLongerThanTheKeyDerivationTakesIsRefused)
{
    // The limit is inclusive: a phrase of exactly APPLDATA_MAX_PASSPHRASE characters works, and
    // one more is refused for writing and reading alike.
    std::string longest(APPLDATA_MAX_PASSPHRASE, 'k');
    std::string longer(APPLDATA_MAX_PASSPHRASE + 1, 'k');
    Bytes data = random_bytes(32, 10);
    EXPECT_TRUE(put(data, longest.c_str()));
    EXPECT_EQ(get(32, longest.c_str()), data);
    Bytes kept = file_bytes(file_name);
    EXPECT_FALSE(put(data, longer.c_str()));
    EXPECT_EQ(get(32, longer.c_str()), std::nullopt);
    EXPECT_EQ(file_bytes(file_name), kept);
}

// A damaged, cut or oversized file is read as far as it deciphers, and never past the buffer.
TEST_F(ProtectedDataFile, DamagedFilesReadAsNothingOrWithinTheBuffer)
{
    Bytes good = reference_cipher_text("strong", pass_phrase, random_bytes(1024, 11));
    // Three bytes off 1032 leave 1029, which is no whole number of 8-byte blocks.
    Bytes cut(good.begin(), good.end() - 3);
    Bytes flipped = good;
    flipped.back() ^= 0x5A;
    std::vector<Bytes> files = {cut, flipped, Bytes{}, Bytes(7, 1)};
    // The sizes spread over 0 to 4999 and are mostly no multiple of a block: seed 0 gives 0, seed
    // 1 gives 977, seed 6 gives 5862 % 5000 = 862.
    for (unsigned seed = 0; seed < 40; ++seed)
        files.push_back(random_bytes(seed * 977 % 5000, 100 + seed));
    files.push_back(random_bytes(APPLDATA_BUFFER_SIZE + 4096, 12));
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        put_file(file_name, files[i]);
        std::optional<Bytes> read = get(1024);
        // Random bytes can end in valid padding by chance, so either outcome is accepted and only
        // the bound is checked.
        if (read) {
            EXPECT_LE(read->size(), 1024u);
        }
        std::optional<Bytes> plain = get(2048, "");
        // A plain read has nothing to decipher, so it succeeds even on the empty file, with a
        // length of zero.
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(*plain, Bytes(files[i].begin(), files[i].begin() + std::min<size_t>(files[i].size(), 2048)));
    }
    // The loop would also accept a delivered result for this file, so the stricter expectation is
    // checked separately.
    put_file(file_name, flipped);
    EXPECT_EQ(get(1024), std::nullopt);
}

} // namespace
} // namespace engine::testing
