// The password slots of QV.bin on a machine: the file of a first start, slots kept beside each
// other, the limits of a slot and of the log password, the created record, the checks and their
// prompt, damaged files and the deployment's own pass phrase.
#include "OnAMachineForTheDataFiles.h"

#include "engine/ApplDataStorage.h"
#include "engine/DeploymentSettings.h"
#include "engine/PasswordStore.h"
#include "engine/RegistryAccess.h"

#include <regex>

namespace engine::testing {
namespace {

constexpr const char *password_file = "QV.bin";

// Byte-for-byte comparisons of the whole file work here because equal content under the same
// phrase and provider strength gives equal cipher text. A change that put anything varying into
// the file would break them.
class PasswordSlots : public OnAMachineForTheDataFiles {
protected:
    // QV.bin as the machine's provider would write the given content under the program's pass phrase.
    Bytes enciphered_content(const Bytes &plain, const std::string &strength = "strong") const
    {
        // The phrase is looked up at the time of the call, so what this builds follows the phrase
        // in force at that moment.
        return reference_cipher_text(strength, GetDataFilePassPhrase().GetString(), plain);
    }
    // Builds the plain file: zeros, with each text copied to the start of its slot. The entry {1,
    // "log"} puts three bytes at offset PASSWORD_SLOT_SIZE, and the zeros behind them terminate
    // the text. Nothing checks the slot number or the length, so a text must be shorter than a
    // slot or it runs into the next one.
    static Bytes content_with(std::initializer_list<std::pair<int, std::string>> slots)
    {
        Bytes content(PASSWORD_FILE_SIZE, 0);
        for (const auto &[slot, text] : slots)
            std::copy(text.begin(), text.end(), content.begin() + slot * PASSWORD_SLOT_SIZE);
        return content;
    }
    void put_content(const Bytes &plain) const { put_file(password_file, enciphered_content(plain)); }

    // This object may answer from what it has cached, so tests that mean the file itself read
    // through ReadPasswordSlot or a newly made CPasswordStore.
    CPasswordStore store;
};

// Setting an empty password with no file present still writes one. The cipher text is 1032 bytes
// for PASSWORD_FILE_SIZE bytes of plain content.
TEST_F(PasswordSlots, AFirstStartWritesTheZeroSlotsTheStrongProviderEnciphers)
{
    ASSERT_TRUE(store.SetApplPassword(""));
    EXPECT_EQ(file_bytes(password_file), enciphered_content(Bytes(PASSWORD_FILE_SIZE, 0)));
    EXPECT_EQ(file_bytes(password_file).size(), 1032u);
    EXPECT_TRUE(hidden(password_file));
}

// Writing slot 2 has to read the file, keep slots 0 and 1 and encipher the whole again under the
// same provider. The strong provider then gets an empty text from that file, not an error.
TEST_F(PasswordSlots, ABaseProviderReadsTheFileItsKindWrote)
{
    use_provider("base");
    put_file(password_file, enciphered_content(content_with({{0, "appl"}, {1, "log"}}), "base"));
    EXPECT_EQ(ReadPasswordSlot(0), "appl");
    EXPECT_EQ(ReadPasswordSlot(1), "log");
    ASSERT_TRUE(WritePasswordSlot(2, "record"));
    EXPECT_EQ(file_bytes(password_file),
              enciphered_content(content_with({{0, "appl"}, {1, "log"}, {2, "record"}}), "base"));
    use_provider("strong");
    EXPECT_EQ(ReadPasswordSlot(0), "") << "the strong key does not open a base file";
}

// With no file an empty password counts as none, so both checks pass without asking, and neither
// reading nor checking creates the file.
TEST_F(PasswordSlots, NoFileMeansNoPasswordsAndNoPrompt)
{
    EXPECT_EQ(store.GetApplPassword(), "");
    EXPECT_EQ(store.GetLogPassword(), "");
    EXPECT_TRUE(store.CheckApplPassword());
    EXPECT_TRUE(store.CheckLogPassword());
    EXPECT_TRUE(user.prompts.empty());
    EXPECT_FALSE(exists(password_file));
}

// Slot 0 holds the application password, slot 1 the log password and slot 2 the created record;
// slot 3 stays empty.
TEST_F(PasswordSlots, EachSetterChangesItsOwnSlotOnly)
{
    ASSERT_TRUE(store.SetApplPassword("application"));
    ASSERT_TRUE(store.WritePasswordCreatedLine("application"));
    // The record carries the time it was written, so it is read back here and not built by the
    // test. The later comparisons show that setting the log password left it alone.
    std::string record = ReadPasswordSlot(2).GetString();
    ASSERT_TRUE(store.SetLogPassword("log"));
    CPasswordStore next_run;
    EXPECT_EQ(next_run.GetApplPassword(), "application");
    EXPECT_EQ(next_run.GetLogPassword(), "log");
    EXPECT_EQ(next_run.ReadPasswordCreatedLine(), record.c_str());
    EXPECT_EQ(ReadPasswordSlot(3), "");
    Bytes plain = content_with({{0, "application"}, {1, "log"}, {2, record}});
    EXPECT_EQ(file_bytes(password_file), enciphered_content(plain));
}

// The prompt's answer is the result of the check. Two application checks and one log check make
// three prompts, so index 2 is the log's; the log check made before its password was set adds
// none.
TEST_F(PasswordSlots, TheChecksAskThePromptOnlyForAPasswordThatIsSet)
{
    ASSERT_TRUE(store.SetApplPassword("application"));
    user.answer = FALSE;
    EXPECT_FALSE(store.CheckApplPassword());
    user.answer = TRUE;
    EXPECT_TRUE(store.CheckApplPassword());
    EXPECT_TRUE(store.CheckLogPassword()) << "no log password is set";
    ASSERT_TRUE(store.SetLogPassword("log"));
    EXPECT_TRUE(store.CheckLogPassword());
    ASSERT_EQ(user.prompts.size(), 3u);
    EXPECT_EQ(user.prompts[0].expected, "application");
    EXPECT_EQ(user.prompts[0].mode, PASSWORD_MODE_APPLICATION);
    EXPECT_EQ(user.prompts[2].expected, "log");
    EXPECT_EQ(user.prompts[2].mode, PASSWORD_MODE_ACTIVITY_LOG);

    // The count stays at three because the cleared password passes without a prompt.
    ASSERT_TRUE(store.SetApplPassword(""));
    EXPECT_TRUE(store.CheckApplPassword());
    EXPECT_EQ(user.prompts.size(), 3u) << "an empty password removes the password";
}

// With nobody to ask, the check fails and does not let the caller through.
TEST_F(PasswordSlots, WithoutAUserInterfaceASetPasswordIsNotConfirmed)
{
    ASSERT_TRUE(store.SetApplPassword("application"));
    SetEngineUserInterface(NULL);
    EXPECT_FALSE(store.CheckApplPassword());
}

// The limit is tested on both sides: PASSWORD_SLOT_MAX_TEXT characters are stored, one more is
// refused and not cut short. After a refusal the cache and the file must both still hold the
// earlier password.
TEST_F(PasswordSlots, TextsUpToTheSlotAreKeptWholeAndLongerOnesRefused)
{
    std::string fits(PASSWORD_SLOT_MAX_TEXT, 'a');
    std::string longer(PASSWORD_SLOT_MAX_TEXT + 1, 'b');
    ASSERT_TRUE(store.SetApplPassword(fits.c_str()));
    EXPECT_EQ(CPasswordStore().GetApplPassword(), fits.c_str());
    EXPECT_FALSE(store.SetApplPassword(longer.c_str()));
    EXPECT_FALSE(WritePasswordSlot(1, longer.c_str()));
    EXPECT_EQ(store.GetApplPassword(), fits.c_str()) << "a refused password is not cached either";
    EXPECT_EQ(CPasswordStore().GetApplPassword(), fits.c_str());
    EXPECT_EQ(ReadPasswordSlot(1), "");
    // Valid slots run from 0 to 3. A number outside them makes a write return false and a read
    // return an empty text.
    EXPECT_FALSE(WritePasswordSlot(4, "x"));
    EXPECT_FALSE(WritePasswordSlot(-1, "x"));
    EXPECT_EQ(ReadPasswordSlot(4), "");
}

// SetLogPassword applies its own limit, LOG_PASSWORD_MAX_LENGTH, and a refused text leaves the
// earlier one in the cache and in the file.
TEST_F(PasswordSlots, TheLogPasswordIsBoundByThePassPhraseLimit)
{
    std::string fits(LOG_PASSWORD_MAX_LENGTH, 'l');
    std::string longer(LOG_PASSWORD_MAX_LENGTH + 1, 'm');
    ASSERT_TRUE(store.SetLogPassword(fits.c_str()));
    EXPECT_FALSE(store.SetLogPassword(longer.c_str()));
    EXPECT_EQ(store.GetLogPassword(), fits.c_str());
    EXPECT_EQ(CPasswordStore().GetLogPassword(), fits.c_str());
}

TEST_F(PasswordSlots, TheCreatedRecordCarriesOnlyTheTimeAndTheText)
{
    std::string password(200, 'z');
    ASSERT_TRUE(store.WritePasswordCreatedLine(password.c_str()));
    std::string record = store.ReadPasswordCreatedLine().GetString();
    EXPECT_TRUE(std::regex_match(
        record,
        std::regex(R"(\[\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{1,2}:\d{1,2}\] Korvana password was created successfully\.)")))
        << record;
    // The password is 200 times the letter z and the fixed sentence has no z, so even a shortened
    // copy of it would show up as "zz".
    EXPECT_EQ(record.find("zz"), std::string::npos);
    // An empty password clears the record instead of noting a creation.
    ASSERT_TRUE(store.WritePasswordCreatedLine(""));
    EXPECT_EQ(store.ReadPasswordCreatedLine(), "");
}

// A slot whose text lost its terminator ends with the slot, and a short file with what was read.
TEST_F(PasswordSlots, SlotTextsEndWithTheSlotAndWithTheFile)
{
    // The 300 bytes fill slot 0, reach 300 - PASSWORD_SLOT_SIZE bytes into slot 1 and never touch
    // slot 2, so the three reads cover a full, a partial and an absent slot.
    Bytes unterminated(300, 'A');
    put_content(unterminated);
    EXPECT_EQ(ReadPasswordSlot(0), std::string(PASSWORD_SLOT_MAX_TEXT, 'A').c_str());
    EXPECT_EQ(ReadPasswordSlot(1), std::string(300 - PASSWORD_SLOT_SIZE, 'A').c_str());
    EXPECT_EQ(ReadPasswordSlot(2), "");

    // With no zero byte anywhere, the slot's end is the one thing that stops a read.
    Bytes full(PASSWORD_FILE_SIZE, 'B');
    put_content(full);
    for (int slot = 0; slot < PASSWORD_SLOT_COUNT; ++slot)
        EXPECT_EQ(ReadPasswordSlot(slot).GetLength(), PASSWORD_SLOT_MAX_TEXT);
    ASSERT_TRUE(WritePasswordSlot(1, "new"));
    // The old text filled the slot, so reading exactly "new" shows that the write also terminated
    // it.
    EXPECT_EQ(ReadPasswordSlot(1), "new");
    EXPECT_EQ(ReadPasswordSlot(0).GetLength(), PASSWORD_SLOT_MAX_TEXT);
}

TEST_F(PasswordSlots, ADamagedFileReadsAsEmptySlotsAndIsReplacedByTheNextWrite)
{
    for (unsigned seed = 0; seed < 30; ++seed) {
        SCOPED_TRACE(seed);
        // The lengths step by 131 and wrap at 2100: seed 0 gives an empty file, seed 16 gives 2096
        // bytes and seed 17 starts over at 127.
        put_file(password_file, random_bytes(seed * 131 % 2100, 300 + seed));
        for (int slot = 0; slot < PASSWORD_SLOT_COUNT; ++slot)
            EXPECT_LE(ReadPasswordSlot(slot).GetLength(), PASSWORD_SLOT_MAX_TEXT);
    }
    // Dropping the last 8 bytes makes the whole file unreadable: slot 0 is lost although its own
    // bytes are still there. The application check then passes as if no password were set.
    Bytes cut = enciphered_content(content_with({{0, "appl"}}));
    cut.resize(cut.size() - 8);
    put_file(password_file, cut);
    EXPECT_EQ(ReadPasswordSlot(0), "");
    EXPECT_TRUE(CPasswordStore().CheckApplPassword());
    ASSERT_TRUE(WritePasswordSlot(1, "log"));
    // The next write starts from empty slots, so "appl" is not carried over.
    EXPECT_EQ(file_bytes(password_file), enciphered_content(content_with({{1, "log"}})));
}

TEST_F(PasswordSlots, ADeploymentNamesThePassPhraseItsFilesWereWrittenWith)
{
    CString shipped = GetDataFilePassPhrase();
    EXPECT_FALSE(shipped.IsEmpty());
    // The key has to exist first, since WriteString does not create it.
    create_key(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvana");
    const char deployed[] = "deployment phrase";
    ASSERT_TRUE(
        CRegistryAccess::WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvana", "DataFilePassPhrase", REG_SZ, deployed));
    EXPECT_EQ(GetDataFilePassPhrase(), deployed);
    put_file(password_file, reference_cipher_text("strong", deployed, content_with({{0, "appl"}})));
    EXPECT_EQ(CPasswordStore().GetApplPassword(), "appl");
    // The store was made before the phrase was deployed, yet it writes under the new one: the
    // phrase is not fixed when a store is constructed.
    ASSERT_TRUE(store.SetLogPassword("log"));
    EXPECT_EQ(file_bytes(password_file),
              reference_cipher_text("strong", deployed, content_with({{0, "appl"}, {1, "log"}})));
    EXPECT_TRUE(shown_texts().empty()) << "the pass phrase is never shown";
}

} // namespace
} // namespace engine::testing
