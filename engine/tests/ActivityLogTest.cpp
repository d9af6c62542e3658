// The activity log on a machine: records written at once while protection is off, kept in
// memory and saved under the log password while it is on, the change of mode, restarts, the
// 1 MiB bound, clearing, the viewer and damaged files.
#include "OnAMachineForTheDataFiles.h"

#include "engine/ActivityLog.h"
#include "engine/ApplDataStorage.h"
#include "engine/DeploymentSettings.h"
#include "engine/LogRecord.h"
#include "engine/RegistryAccess.h"

#include <algorithm>
#include <regex>

namespace engine::testing {
namespace {

constexpr const char *log_file = "QVDrv.Log";
// One or two digits are accepted for each field after the year, and the space behind the bracket
// belongs to the stamp.
const std::string stamp = R"(\[\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{1,2}:\d{1,2}\] )";
const std::regex password_changed(stamp + R"(Korvana password was changed successfully\.)");
const std::regex password_created(stamp + R"(Korvana password was created successfully\.)");

// The helpers read and write the log file directly through the storage class, so that expectations
// about the file do not depend on what the log object reports.
class ActivityLog : public OnAMachineForTheDataFiles {
protected:
    // The program as one run has it: passwords and the log embedded beside them.
    struct Run {
        // Declared before the log, which refers to it: members are destroyed in reverse order, so
        // the passwords still exist when the log's destructor saves.
        CPasswordStore passwords;
        CActivityLog log{passwords};
    };

    // The log file's content as a reader under the given pass phrase gets it, or nothing. About
    // one wrong pass phrase in 256 passes the cipher's padding check and reads noise, which no
    // log text is.
    static std::optional<std::string> log_content(const CString &phrase)
    {
        CApplDataStorage storage;
        storage.Init(log_file, phrase);
        std::string buffer(ACTIVITY_LOG_MAX_BYTES, '\0');
        // Goes in as the size of the buffer and comes back as the size of the content.
        DWORD length = ACTIVITY_LOG_MAX_BYTES;
        if (!storage.GetData(buffer.data(), &length))
            return std::nullopt;
        buffer.resize(length);
        if (!is_text(buffer))
            return std::nullopt;
        return buffer;
    }
    static bool is_text(const std::string &content)
    {
        // Zero bytes are allowed because they end the lines. The cast keeps bytes from 0x80 up
        // from being negative and failing the comparison with a space.
        return std::all_of(content.begin(), content.end(), [](char c) {
            auto byte = static_cast<unsigned char>(c);
            return byte == 0 || byte >= ' ' || byte == '\t' || byte == '\r' || byte == '\n';
        });
    }
    static std::optional<std::string> default_key_content() { return log_content(GetLogDefaultPassPhrase()); }
    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
    static void put_log(const CString &phrase, const std::string &content)
    {
        CApplDataStorage storage;
        storage.Init(log_file, phrase);
        DWORD length = static_cast<DWORD>(content.size());
        ASSERT_TRUE(storage.PutData(content.data(), &length));
    }
    static std::vector<std::string> lines(const CActivityLog &log)
    {
        std::vector<std::string> texts;
        for (INT_PTR i = 0; i < log.GetLines().GetSize(); ++i)
            texts.push_back(log.GetLines()[i].GetString());
        return texts;
    }
    // Reads the mode from the registry, where the next run finds it, and not from the log object.
    static DWORD stored_mode()
    {
        return CRegistryAccess::ReadByte(HKEY_CURRENT_USER, "Software\\Korvana\\Option", "LogPasswd", REG_DWORD);
    }
};

// A log under the log password whose bytes the default key also deciphers without a padding
// error: the noise it gives is no pending record and never reaches the log.
TEST_F(ActivityLog, AFileTheDefaultKeyMisreadsAddsNoRecords)
{
    Run setup;
    ASSERT_TRUE(setup.passwords.SetLogPassword("log password"));
    std::string record;
    bool misread = false;
    // The changing number in the path gives different bytes each time. At about one hit in 256,
    // 20,000 tries practically never all miss.
    for (int i = 0; i < 20000 && !misread; ++i) {
        record = "[2026-1-5 3:4:9] Korvana Volume of  \"C:\\v" + std::to_string(i) + ".qvd\"  was created successfully.";
        put_log("log password", record + '\0');
        CApplDataStorage storage;
        storage.Init(log_file, GetLogDefaultPassPhrase());
        std::string buffer(ACTIVITY_LOG_MAX_BYTES, '\0');
        DWORD length = ACTIVITY_LOG_MAX_BYTES;
        // Only the result of the decryption counts here; whether the content is text is
        // deliberately not asked, since the noise is what Load has to reject.
        misread = storage.GetData(buffer.data(), &length);
    }
    ASSERT_TRUE(misread) << "no record in 20,000 deciphered without error under the default key";
    // The loop stopped at the misread file, so that is the one loaded here; its one real record
    // must be all that appears.
    Run run;
    ASSERT_TRUE(run.log.Load());
    EXPECT_EQ(lines(run.log), std::vector<std::string>{record});
}

TEST_F(ActivityLog, TimeStampsHaveNoLeadingZeros)
{
    SYSTEMTIME time = {};
    // Month, day and the time fields are all below 10, so any padding would show.
    time.wYear = 2026;
    time.wMonth = 1;
    time.wDay = 5;
    time.wHour = 3;
    time.wMinute = 4;
    time.wSecond = 9;
    EXPECT_EQ(FormatLogTimeStamp(time), "[2026-1-5 3:4:9]");
}

TEST_F(ActivityLog, WithProtectionOffPasswordChangesReachTheFileAtOnce)
{
    Run run;
    ASSERT_TRUE(run.log.Load());
    EXPECT_EQ(run.log.GetMode(), 0u);
    // An empty argument records a changed password; a path records a created volume.
    EXPECT_TRUE(run.log.AddRecord(""));
    std::optional<std::string> first = default_key_content();
    ASSERT_TRUE(first.has_value());
    // The content ends with a zero byte, which is cut off before the record is matched.
    ASSERT_EQ(first->back(), '\0');
    std::string record = first->substr(0, first->size() - 1);
    EXPECT_TRUE(std::regex_match(record, password_changed)) << "no separator before the first record: " << record;

    EXPECT_TRUE(run.log.AddRecord("C:\\volume.qvd"));
    EXPECT_EQ(default_key_content(), first) << "volume creations are not recorded";

    EXPECT_TRUE(run.log.AddRecord(""));
    std::string both = default_key_content().value();
    size_t separator = both.find("\r\n\r\n");
    ASSERT_NE(separator, std::string::npos);
    EXPECT_EQ(both.substr(0, separator), record);
    // Skips the 4 separator bytes and leaves out the final zero: with two records of 60 characters
    // the size is 125 and the separator is at 60, so 60 characters are taken from 64.
    EXPECT_TRUE(std::regex_match(both.substr(separator + 4, both.size() - separator - 5), password_changed));
    EXPECT_TRUE(hidden(log_file));

    // The records are in the file under the default key and not in memory, so the viewer has
    // nothing to show.
    run.log.View();
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"Currently Log is empty."});
    EXPECT_TRUE(user.viewed.empty());
}

TEST_F(ActivityLog, SwitchingProtectionOnTakesThePendingRecordsOverOnce)
{
    {
        // The block ends this run, destructor included, before the next one loads what it left
        // behind.
        Run first;
        ASSERT_TRUE(first.passwords.SetApplPassword("application"));
        ASSERT_TRUE(first.passwords.WritePasswordCreatedLine("application"));
        ASSERT_TRUE(first.log.Load());
        first.log.AddRecord("");
        first.log.AddRecord("");
    }
    Run run;
    ASSERT_TRUE(run.log.Load());
    // Set only after Load, so it is the change of mode that has to take the pending records over.
    ASSERT_TRUE(run.passwords.SetLogPassword("log password"));
    run.log.SetMode(1);
    EXPECT_EQ(stored_mode(), 1u);
    std::vector<std::string> taken = lines(run.log);
    // The line about the created password comes first, then the whole default-key file as a single
    // line. Its two records are joined by "\r\n\r\n", hence two line feeds.
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_TRUE(std::regex_match(taken[0], password_created)) << taken[0];
    EXPECT_EQ(std::count(taken[1].begin(), taken[1].end(), '\n'), 2) << "the default-key file is one line";
    // The created line is used up by the takeover, so it cannot be taken in again.
    EXPECT_EQ(run.passwords.ReadPasswordCreatedLine(), "");
    EXPECT_EQ(default_key_content(), std::nullopt) << "the file went under the log password";

    // Covers both a switch off and on again and a repeated switch to the mode already set.
    run.log.SetMode(0);
    run.log.SetMode(1);
    run.log.SetMode(1);
    EXPECT_EQ(lines(run.log), taken) << "repeated changes of mode take nothing in twice";
}

TEST_F(ActivityLog, ProtectionOnWithoutALogPasswordRecordsAndSavesNothing)
{
    Run run;
    ASSERT_TRUE(run.passwords.WritePasswordCreatedLine("application"));
    ASSERT_TRUE(run.log.Load());
    run.log.SetMode(1);
    // Both kinds of record are refused, and the lines in memory stay empty as well.
    EXPECT_FALSE(run.log.AddRecord(""));
    EXPECT_FALSE(run.log.AddRecord("C:\\v.qvd"));
    EXPECT_TRUE(run.log.IsEmpty());
    EXPECT_FALSE(run.log.Save(FALSE));
    EXPECT_FALSE(exists(log_file));
    EXPECT_NE(run.passwords.ReadPasswordCreatedLine(), "") << "the pending record waits for a log password";
}

TEST_F(ActivityLog, AProtectedLogSurvivesRestarts)
{
    {
        Run first;
        ASSERT_TRUE(first.passwords.SetLogPassword("log password"));
        ASSERT_TRUE(first.log.Load());
        first.log.SetMode(1);
        EXPECT_TRUE(first.log.AddRecord(""));
        EXPECT_TRUE(first.log.AddRecord("C:\\Data\\volume.qvd"));
        // Save(TRUE) also empties the lines in memory; Save(FALSE) keeps them.
        EXPECT_TRUE(first.log.Save(TRUE));
        EXPECT_TRUE(first.log.IsEmpty());
    }
    // Read after the first run has ended: its destructor ran with no lines left and must not have
    // replaced the file.
    std::string saved = log_content("log password").value();
    // The second round loads what the first round's destructor wrote, so a line lost or doubled by
    // that save would show.
    for (int restart = 0; restart < 2; ++restart) {
        Run run;
        ASSERT_TRUE(run.log.Load());
        EXPECT_EQ(run.log.GetMode(), 1u);
        std::vector<std::string> read = lines(run.log);
        ASSERT_EQ(read.size(), 2u);
        EXPECT_TRUE(std::regex_match(read[0], password_changed));
        EXPECT_TRUE(std::regex_match(
            read[1], std::regex(stamp + R"(Korvana Volume of  "C:\\Data\\volume\.qvd"  was created successfully\.)")))
            << read[1];
        run.log.View();
        ASSERT_EQ(user.viewed.size(), 1u);
        // The viewer gets each record followed by a blank line, the last one included.
        EXPECT_EQ(user.viewed[0], read[0] + "\r\n\r\n" + read[1] + "\r\n\r\n");
        // The fixture collects viewed texts across runs, and the next round expects exactly one.
        user.viewed.clear();
    }
    EXPECT_EQ(log_content("log password"), saved) << "each run's destructor saves the same lines";
}

// With a log password set, the save at exit writes the lines under it: a record made while
// protection is off must be among them.
TEST_F(ActivityLog, RecordsMadeWithProtectionOffSurviveWhileALogPasswordExists)
{
    {
        Run first;
        ASSERT_TRUE(first.passwords.SetLogPassword("log password"));
        ASSERT_TRUE(first.log.Load());
        first.log.SetMode(1);
        first.log.AddRecord("C:\\one.qvd");
        first.log.SetMode(0);
        first.log.AddRecord("");
        // The record made with protection off must not have replaced the protected file with one
        // under the default key.
        EXPECT_EQ(default_key_content(), std::nullopt);
    }
    {
        Run second;
        ASSERT_TRUE(second.log.Load());
        EXPECT_EQ(second.log.GetMode(), 0u);
        ASSERT_EQ(lines(second.log).size(), 2u);
        // Added while the loaded lines are already in memory and protection is off; the third run
        // must find it behind the two older records.
        second.log.AddRecord("");
    }
    Run third;
    ASSERT_TRUE(third.log.Load());
    std::vector<std::string> read = lines(third.log);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(std::regex_match(read[2], password_changed));
}

TEST_F(ActivityLog, ALogPasswordThatIsTheDefaultPassPhraseTakesNothingInTwice)
{
    {
        Run first;
        // Both keys now open the same file, so the log's own saved lines could be mistaken for
        // pending records.
        ASSERT_TRUE(first.passwords.SetLogPassword(GetLogDefaultPassPhrase()));
        ASSERT_TRUE(first.log.Load());
        first.log.SetMode(1);
        first.log.AddRecord("");
        ASSERT_TRUE(first.log.Save(FALSE));
        // The repeated switch comes after a save, when the file holds the record that is also in
        // memory: a takeover here would make two lines of it.
        first.log.SetMode(1);
        ASSERT_TRUE(first.log.Save(FALSE));
        EXPECT_EQ(lines(first.log).size(), 1u);
    }
    Run run;
    ASSERT_TRUE(run.log.Load());
    EXPECT_EQ(lines(run.log).size(), 1u);
}

TEST_F(ActivityLog, ALogPasswordSetWithoutProtectionTakesTheDefaultKeyFileAtTheNextStart)
{
    {
        Run first;
        ASSERT_TRUE(first.log.Load());
        first.log.AddRecord("");
        // The record was written under the default key before this password existed, and
        // protection is never switched on.
        ASSERT_TRUE(first.passwords.SetLogPassword("log password"));
    }
    Run run;
    ASSERT_TRUE(run.log.Load());
    ASSERT_EQ(lines(run.log).size(), 1u);
    EXPECT_TRUE(std::regex_match(lines(run.log)[0], password_changed));
    // Neither run calls SetMode or Save, yet the file has moved from the default key to the log
    // password.
    EXPECT_EQ(default_key_content(), std::nullopt);
    EXPECT_TRUE(log_content("log password").has_value());
}

TEST_F(ActivityLog, TheSavedLogStopsBelowOneMebibyte)
{
    Run run;
    ASSERT_TRUE(run.passwords.SetLogPassword("log password"));
    ASSERT_TRUE(run.log.Load());
    run.log.SetMode(1);
    // One line and its terminator fill all but the last byte.
    put_log("log password", std::string(ACTIVITY_LOG_MAX_BYTES - 2, 'x'));
    {
        Run reader;
        ASSERT_TRUE(reader.log.Load());
        // The line of 1,048,574 bytes and its terminator make 1,048,575, the most that is saved
        // without truncation.
        ASSERT_EQ(lines(reader.log).size(), 1u);
        EXPECT_TRUE(reader.log.Save(TRUE));
        EXPECT_TRUE(shown_texts().empty()) << "1,048,575 joined bytes are written whole";
        EXPECT_EQ(log_content("log password")->size(), size_t{ACTIVITY_LOG_MAX_BYTES - 1});
    }
    Run bigger;
    ASSERT_TRUE(bigger.log.Load());
    // The loaded line already fills the limit, so this record pushes the joined text over it.
    EXPECT_TRUE(bigger.log.AddRecord(""));
    // Truncation is reported to the user but still counts as a successful save.
    EXPECT_TRUE(bigger.log.Save(FALSE));
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"Truncating Log file: Too big"});
    EXPECT_EQ(log_content("log password")->size(), size_t{ACTIVITY_LOG_MAX_BYTES - 1});
}

TEST_F(ActivityLog, ClearingRemovesTheLinesAndTheFile)
{
    Run run;
    ASSERT_TRUE(run.passwords.SetLogPassword("log password"));
    ASSERT_TRUE(run.log.Load());
    run.log.SetMode(1);
    run.log.AddRecord("");
    ASSERT_TRUE(run.log.Save(FALSE));
    ASSERT_TRUE(exists(log_file));
    EXPECT_TRUE(run.log.Clear());
    EXPECT_FALSE(exists(log_file));
    EXPECT_TRUE(run.log.IsEmpty());
    // Clearing leaves the mode as it was.
    EXPECT_EQ(run.log.GetMode(), 1u);
    run.log.View();
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"Currently Log is empty."});
}

// A damaged file gives the texts it deciphers to, never more than it holds.
TEST_F(ActivityLog, DamagedLogFilesLoadAsFarAsTheyAreValid)
{
    CPasswordStore passwords;
    ASSERT_TRUE(passwords.SetLogPassword("log password"));
    // The length is given because the text holds zero bytes: 5 + 1 + 6 + 2 + 7 = 21. The two zeros
    // in a row end the list, so what follows them is not loaded.
    put_log("log password", std::string("first\0second\0\0ignored", 21));
    {
        Run run;
        ASSERT_TRUE(run.log.Load());
        EXPECT_EQ(lines(run.log), (std::vector<std::string>{"first", "second"}));
        // Leaves no lines for the destructor to save before the next content is put in place.
        run.log.Clear();
    }
    // Without a closing zero, the line ends where the content ends.
    put_log("log password", "unterminated");
    {
        Run run;
        ASSERT_TRUE(run.log.Load());
        EXPECT_EQ(lines(run.log), std::vector<std::string>{"unterminated"});
        run.log.Clear();
    }
    for (unsigned seed = 0; seed < 30; ++seed) {
        SCOPED_TRACE(seed);
        // Sizes vary from an empty file at seed 0 through 7,715 bytes at seed 5 to 258 at seed 6,
        // where the remainder wraps.
        put_file(log_file, random_bytes(seed * 1543 % 9000, 500 + seed));
        Run run;
        ASSERT_TRUE(run.log.Load());
        // Alternates the mode, so that adding a record after a damaged load runs with protection
        // off and on. Only Load has an expected result; the other calls just have to get through.
        run.log.SetMode(seed % 2);
        run.log.AddRecord("");
        run.log.Clear();
    }
}

TEST_F(ActivityLog, ADeploymentDefaultKeyIsTheOneOfItsFiles)
{
    // The phrase is in the registry before the log is created and loaded, as on a deployed
    // machine.
    create_key(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvana");
    ASSERT_TRUE(CRegistryAccess::WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvana", "LogDefaultPassPhrase", REG_SZ,
                                             "deployed log phrase"));
    Run run;
    ASSERT_TRUE(run.log.Load());
    run.log.AddRecord("");
    // The file opens under the deployed phrase, so that phrase served as the default key.
    EXPECT_TRUE(log_content("deployed log phrase").has_value());
    EXPECT_TRUE(shown_texts().empty());
}

} // namespace
} // namespace engine::testing
