// The program's registry access against the machine's registry: the low-byte flags, texts
// without terminators, and keys made one level at a time.
#include "OnAMachineForTheEngine.h"

#include "engine/RegistryAccess.h"

#include <cstring>

namespace engine::testing {
namespace {

constexpr const char *program_key = "Software\\Korvana";
// One level below program_key, so it cannot be made in a single step while that key is missing.
constexpr const char *option_key = "Software\\Korvana\\Option";

// Tests start with HKEY_CURRENT_USER\Software and nothing made below it by the fixture, so each
// one can see which levels a call creates.
class RegistryAccess : public OnAMachineForTheEngine {
protected:
    void SetUp() override
    {
        OnAMachineForTheEngine::SetUp();
        HKEY software = NULL;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  NULL, &software, NULL),
                  ERROR_SUCCESS);
        RegCloseKey(software);
    }

    // What the registry holds, read as another program would: type and bytes.
    static bool raw_value(const char *key_path, const char *name, DWORD &type, std::string &data)
    {
        HKEY key = NULL;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key_path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        // A value larger than this buffer makes the query fail, and the helper then returns false
        // with empty data.
        BYTE buffer[1024];
        DWORD size = sizeof buffer;
        LONG status = RegQueryValueExA(key, name, NULL, &type, buffer, &size);
        RegCloseKey(key);
        // The size counts only after a successful query. The text is built from it and not from a
        // terminator, so zero bytes and a missing terminator stay visible.
        data.assign(reinterpret_cast<const char *>(buffer), status == ERROR_SUCCESS ? size : 0);
        return status == ERROR_SUCCESS;
    }

    // The key must exist already. A failed assertion ends this helper but not the test that called
    // it, which goes on with the failure recorded.
    static void set_raw(const char *key_path, const char *name, DWORD type, const void *data, DWORD size)
    {
        HKEY key = NULL;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key_path, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

// The caller hands over a single byte, and the registry gets four: the flag and three zeros.
TEST_F(RegistryAccess, FlagsAreWholeDwordsReadBackByTheirLowByte)
{
    ASSERT_TRUE(CRegistryAccess::CreateSubKey(HKEY_CURRENT_USER, "Software", "Korvana"));
    EXPECT_TRUE(CRegistryAccess::KeyExists(HKEY_CURRENT_USER, program_key));
    BYTE on = 1;
    ASSERT_TRUE(CRegistryAccess::WriteDword(HKEY_CURRENT_USER, program_key, "AutoSave", REG_DWORD, &on));
    EXPECT_EQ(CRegistryAccess::ReadByte(HKEY_CURRENT_USER, program_key, "AutoSave", REG_DWORD), 1);
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(raw_value(program_key, "AutoSave", type, data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(data, std::string("\x01\x00\x00\x00", 4));

    // 257 is 0x101, so its low byte is 1 and the higher one is ignored.
    DWORD by_another_tool = 257;
    set_raw(program_key, "AutoTimer", REG_DWORD, &by_another_tool, sizeof by_another_tool);
    EXPECT_EQ(CRegistryAccess::ReadByte(HKEY_CURRENT_USER, program_key, "AutoTimer", REG_DWORD), 1);

    // A missing value, a missing key and a value of another type all read as 0, so a caller cannot
    // tell them from a flag that is off.
    EXPECT_EQ(CRegistryAccess::ReadByte(HKEY_CURRENT_USER, program_key, "Missing", REG_DWORD), 0);
    EXPECT_EQ(CRegistryAccess::ReadByte(HKEY_CURRENT_USER, "Software\\Nowhere", "AutoSave", REG_DWORD), 0);
    EXPECT_EQ(CRegistryAccess::ReadByte(HKEY_CURRENT_USER, program_key, "AutoSave", REG_SZ), 0);
    // Wider than a DWORD does not fit.
    set_raw(program_key, "Wide", REG_BINARY, "\x05\x00\x00\x00\x00\x00", 6);
    EXPECT_EQ(CRegistryAccess::ReadByte(HKEY_CURRENT_USER, program_key, "Wide", REG_DWORD), 0);

    // A flag cannot be written as text: the call fails and leaves no value behind.
    EXPECT_FALSE(CRegistryAccess::WriteDword(HKEY_CURRENT_USER, program_key, "Typed", REG_SZ, &on));
    EXPECT_FALSE(raw_value(program_key, "Typed", type, data));
}

// WriteValue can add the last key of the path but not its parent. While Software\Korvana is
// missing it fails and creates nothing; once that key is there, it makes Option and stores the
// flag.
TEST_F(RegistryAccess, AFlagWriteMakesOnlyTheKeysLastLevel)
{
    BYTE on = 1;
    EXPECT_FALSE(CRegistryAccess::WriteValue(HKEY_CURRENT_USER, option_key, "AutoMount", REG_DWORD, &on));
    EXPECT_FALSE(CRegistryAccess::KeyExists(HKEY_CURRENT_USER, program_key));

    ASSERT_TRUE(CRegistryAccess::CreateSubKey(HKEY_CURRENT_USER, "Software", "Korvana"));
    EXPECT_FALSE(CRegistryAccess::KeyExists(HKEY_CURRENT_USER, option_key));
    ASSERT_TRUE(CRegistryAccess::WriteValue(HKEY_CURRENT_USER, option_key, "AutoMount", REG_DWORD, &on));
    EXPECT_TRUE(CRegistryAccess::KeyExists(HKEY_CURRENT_USER, option_key));
    EXPECT_EQ(CRegistryAccess::ReadByte(HKEY_CURRENT_USER, option_key, "AutoMount", REG_DWORD), 1);

    BYTE off = 0;
    ASSERT_TRUE(CRegistryAccess::WriteValue(HKEY_CURRENT_USER, option_key, "AutoMount", REG_DWORD, &off));
    EXPECT_EQ(CRegistryAccess::ReadByte(HKEY_CURRENT_USER, option_key, "AutoMount", REG_DWORD), 0);
    // WriteDword, unlike WriteValue, does not create even the last level.
    EXPECT_FALSE(CRegistryAccess::WriteDword(HKEY_CURRENT_USER, "Software\\Korvana\\Absent", "X", REG_DWORD, &on));
}

TEST_F(RegistryAccess, TextsAreStoredWithoutTerminatorAndReadBackTerminated)
{
    ASSERT_TRUE(CRegistryAccess::CreateSubKey(HKEY_CURRENT_USER, "Software", "Korvana"));
    const CString path("C:\\Program Files\\Korvana\\Korvana.exe");
    ASSERT_TRUE(CRegistryAccess::WriteString(HKEY_CURRENT_USER, program_key, "InstallPath", REG_SZ, path));
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(raw_value(program_key, "InstallPath", type, data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The stored bytes end with the last character of the path; a terminator would make the data
    // one byte longer.
    EXPECT_EQ(data, std::string(path));

    char buffer[REGISTRY_STRING_BUFFER];
    // With the buffer full of x, the comparison holds only if ReadString adds the terminator that
    // the registry does not have.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_TRUE(CRegistryAccess::ReadString(HKEY_CURRENT_USER, program_key, buffer, "InstallPath"));
    EXPECT_STREQ(buffer, path);

    // The buffer still holds the path from the read before, so an empty result shows that a value
    // without any bytes also gets its terminator.
    ASSERT_TRUE(CRegistryAccess::WriteString(HKEY_CURRENT_USER, program_key, "RuningPath", REG_SZ, CString()));
    ASSERT_TRUE(CRegistryAccess::ReadString(HKEY_CURRENT_USER, program_key, buffer, "RuningPath"));
    EXPECT_STREQ(buffer, "");
    // WriteString needs an existing key as well.
    EXPECT_FALSE(CRegistryAccess::WriteString(HKEY_CURRENT_USER, "Software\\Absent", "X", REG_SZ, path));
}

TEST_F(RegistryAccess, ATextTooLongForTheBufferOrMissingLeavesTheBufferAlone)
{
    ASSERT_TRUE(CRegistryAccess::CreateSubKey(HKEY_CURRENT_USER, "Software", "Korvana"));
    struct LengthCase {
        size_t length;
        bool reads;
    };
    // 259 characters are the most this form reads, as the terminator needs a place too; from 260
    // on it refuses and does not shorten.
    for (const LengthCase &c : {LengthCase{259, true}, LengthCase{260, false}, LengthCase{261, false},
                                LengthCase{600, false}}) {
        // Each length gets a letter of its own: 259 % 26 is 25 and gives z, then come a, b and c.
        // A text left from the round before would not match.
        CString text(static_cast<char>('a' + c.length % 26), static_cast<int>(c.length));
        ASSERT_TRUE(CRegistryAccess::WriteString(HKEY_CURRENT_USER, program_key, "Long", REG_SZ, text));
        // The 8 extra bytes lie past the size ReadString works with. On a refused read they are
        // compared too, so a write beyond the end would show.
        char buffer[REGISTRY_STRING_BUFFER + 8];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(CRegistryAccess::ReadString(HKEY_CURRENT_USER, program_key, buffer, "Long"), c.reads) << c.length;
        if (c.reads)
            EXPECT_EQ(std::string(buffer), std::string(text));
        else
            EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#')) << c.length;
    }
    // This buffer is far smaller than REGISTRY_STRING_BUFFER and fits only calls that fail without
    // writing to it.
    char buffer[8] = "keep";
    EXPECT_FALSE(CRegistryAccess::ReadString(HKEY_CURRENT_USER, program_key, buffer, "Missing"));
    EXPECT_FALSE(CRegistryAccess::ReadString(HKEY_CURRENT_USER, "Software\\Absent", buffer, "Long"));
    EXPECT_STREQ(buffer, "keep");
}

// A text is read as long as the registry holds it, stored with or without its terminator; a
// missing value or key leaves the caller's text as it was.
TEST_F(RegistryAccess, ATextIsReadWholeHoweverLongTheRegistryHoldsIt)
{
    ASSERT_TRUE(CRegistryAccess::CreateSubKey(HKEY_CURRENT_USER, "Software", "Korvana"));
    struct StoredCase {
        const char *what;
        std::string stored;
        std::string reads;
    };
    std::string long_path = "C:\\";
    // 3 + 600 + 12 characters make 615, well past what the buffer form can read.
    long_path.append(600, 'p').append("\\Korvana.exe");
    // The explicit length 12 in the case with a terminator inside keeps the zero byte and what
    // follows it in the stored value; reading stops at that zero and gives "first".
    const StoredCase cases[] = {
        {"empty", "", ""},
        {"one below the buffer form's limit", std::string(259, 'a'), std::string(259, 'a')},
        {"at the buffer form's limit", std::string(260, 'b'), std::string(260, 'b')},
        {"a long path", long_path, long_path},
        {"larger than a page", std::string(70000, 'c'), std::string(70000, 'c')},
        {"stored with its terminator", std::string("with end") + '\0', "with end"},
        {"a terminator inside", std::string("first\0second", 12), "first"},
        {"high bytes", "Caf\xe9 \x80\xff", "Caf\xe9 \x80\xff"},
    };
    for (const StoredCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly the bytes of the case are stored, so a terminator is there only where the case
        // has one.
        set_raw(program_key, "Long", REG_SZ, c.stored.data(), static_cast<DWORD>(c.stored.size()));
        // A text that is already set shows that the empty case really replaces it.
        CString text("before");
        ASSERT_TRUE(CRegistryAccess::ReadString(HKEY_CURRENT_USER, program_key, "Long", text));
        // Built with GetLength, so a terminator counted into the text's length would make the
        // comparison fail.
        EXPECT_EQ(std::string(text, text.GetLength()), c.reads);
    }
    CString kept("keep");
    EXPECT_FALSE(CRegistryAccess::ReadString(HKEY_CURRENT_USER, program_key, "Missing", kept));
    EXPECT_FALSE(CRegistryAccess::ReadString(HKEY_CURRENT_USER, "Software\\Absent", "Long", kept));
    EXPECT_EQ(kept, "keep");
}

// A deleted flag reads as 0 like one that was never set. Deleting it again, or from a key that
// does not exist, returns false, so a caller that only wants the value gone must not take false as
// a sign that it is still there.
TEST_F(RegistryAccess, DeletedValuesReadAsZero)
{
    ASSERT_TRUE(CRegistryAccess::CreateSubKey(HKEY_CURRENT_USER, "Software", "Korvana"));
    BYTE on = 1;
    ASSERT_TRUE(CRegistryAccess::WriteDword(HKEY_CURRENT_USER, program_key, "KVRuning", REG_DWORD, &on));
    EXPECT_TRUE(CRegistryAccess::DeleteValue(HKEY_CURRENT_USER, program_key, "KVRuning"));
    EXPECT_EQ(CRegistryAccess::ReadByte(HKEY_CURRENT_USER, program_key, "KVRuning", REG_DWORD), 0);
    EXPECT_FALSE(CRegistryAccess::DeleteValue(HKEY_CURRENT_USER, program_key, "KVRuning"));
    EXPECT_FALSE(CRegistryAccess::DeleteValue(HKEY_CURRENT_USER, "Software\\Absent", "KVRuning"));
}

} // namespace
} // namespace engine::testing
