/*
 * Runs CWinApp's profile calls against the registry and checks what comes back, how it is stored,
 * which defaults are given and how entries are removed. The fixture's app has its registry key set
 * from the start, while stored() reads the same place with plain registry calls, so the stored
 * form is checked without trusting the profile reads. The last test leaves the key unset and
 * expects writes to fail and reads to give the default.
 */
#include "OnAMachine.h"

#include <afxwin.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class Profile : public OnAMachine {
protected:
    // The key's name and the program's name form the path that stored() opens, so the three must
    // change together.
    Profile() : app("Korvana") { app.SetRegistryKey("Korvana Labs"); }

    // The value as the registry holds it: its type and bytes.
    static std::pair<DWORD, std::vector<BYTE>> stored(const char *section, const char *entry)
    {
        std::string path = std::string("Software\\Korvana Labs\\Korvana\\") + section;
        HKEY key = nullptr;
        // A missing section and a missing entry look alike to the caller: REG_NONE and no bytes.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return {REG_NONE, {}};
        // Values longer than 64 bytes make the query fail and would be reported as missing.
        BYTE data[64] = {};
        DWORD size = sizeof(data), type = REG_NONE;
        LSTATUS status = RegQueryValueExA(key, entry, nullptr, &type, data, &size);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return {REG_NONE, {}};
        return {type, std::vector<BYTE>(data, data + size)};
    }

    CWinApp app;
};

TEST_F(Profile, StringsNumbersAndBytesComeBackAsWritten)
{
    EXPECT_TRUE(app.WriteProfileString("Settings", "LastVolume", "C:\\Volumes\\secret.kv"));
    EXPECT_TRUE(app.WriteProfileInt("Settings", "CacheMode", -3));
    BYTE placement[] = {1, 2, 0, 255, 7};
    EXPECT_TRUE(app.WriteProfileBinary("Window", "Placement", placement, sizeof(placement)));

    EXPECT_STREQ(app.GetProfileString("Settings", "LastVolume"), "C:\\Volumes\\secret.kv");
    // GetProfileInt returns an unsigned number, so the cast is needed to see -3 again.
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Settings", "CacheMode", 0)), -3);
    LPBYTE data = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(app.GetProfileBinary("Window", "Placement", &data, &bytes));
    // GetProfileBinary allocates the buffer with new[] and leaves it to the caller, so it is owned
    // before a check can end the test.
    std::unique_ptr<BYTE[]> owned(data);
    ASSERT_EQ(bytes, sizeof(placement));
    EXPECT_EQ(std::memcmp(data, placement, bytes), 0);
}

TEST_F(Profile, ValuesAreStoredWhereAndAsTheFrameworkAlwaysKeptThem)
{
    app.WriteProfileString("Settings", "Language", "de");
    app.WriteProfileInt("Settings", "MaxMRU", 6);
    BYTE two[] = {9, 8};
    app.WriteProfileBinary("Settings", "Blob", two, sizeof(two));

    auto [text_type, text] = stored("Settings", "Language");
    EXPECT_EQ(text_type, static_cast<DWORD>(REG_SZ));
    // The terminating zero is stored with the text, so "de" takes three bytes.
    EXPECT_EQ(text, std::vector<BYTE>({'d', 'e', 0}));
    auto [number_type, number] = stored("Settings", "MaxMRU");
    EXPECT_EQ(number_type, static_cast<DWORD>(REG_DWORD));
    // A DWORD lies in the registry with its lowest byte first.
    EXPECT_EQ(number, std::vector<BYTE>({6, 0, 0, 0}));
    auto [bytes_type, bytes] = stored("Settings", "Blob");
    EXPECT_EQ(bytes_type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(bytes, std::vector<BYTE>({9, 8}));

    app.LoadStdProfileSettings();
    // The 6 comes from the MaxMRU entry written above.
    EXPECT_EQ(app.m_nMaxMRU, 6u);
}

TEST_F(Profile, MissingOrMistypedValuesGiveTheDefault)
{
    EXPECT_STREQ(app.GetProfileString("Settings", "Nothing", "fallback"), "fallback");
    EXPECT_STREQ(app.GetProfileString("Settings", "Nothing"), "");
    EXPECT_EQ(app.GetProfileInt("Settings", "Nothing", 17), 17u);
    app.WriteProfileString("Settings", "NotANumber", "12");
    // The text "12" is not converted; an entry of the wrong type counts as missing.
    EXPECT_EQ(app.GetProfileInt("Settings", "NotANumber", 5), 5u);
    // Starts with values other than null and 0, so the checks below prove that a failed read
    // resets both.
    LPBYTE data = reinterpret_cast<LPBYTE>(1);
    UINT bytes = 1;
    EXPECT_FALSE(app.GetProfileBinary("Settings", "Nothing", &data, &bytes));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(bytes, 0u);
    app.LoadStdProfileSettings(4);
    EXPECT_EQ(app.m_nMaxMRU, 4u);
}

TEST_F(Profile, NullValuesRemoveTheEntryAndNullEntriesTheSection)
{
    app.WriteProfileString("Recent", "File1", "a.kv");
    app.WriteProfileString("Recent", "File2", "b.kv");
    EXPECT_TRUE(app.WriteProfileString("Recent", "File1", nullptr));
    EXPECT_STREQ(app.GetProfileString("Recent", "File1", "gone"), "gone");
    EXPECT_STREQ(app.GetProfileString("Recent", "File2"), "b.kv");
    EXPECT_TRUE(app.WriteProfileString("Recent", nullptr, nullptr));
    // Looks for File2, which was never removed by itself, so its absence shows that the whole
    // section went.
    EXPECT_EQ(stored("Recent", "File2").first, static_cast<DWORD>(REG_NONE));
}

TEST(ProfileWithoutKey, NothingIsReadOrWrittenBeforeSetRegistryKey)
{
    CWinApp app("Korvana");
    EXPECT_FALSE(app.WriteProfileInt("Settings", "CacheMode", 1));
    EXPECT_EQ(app.GetProfileInt("Settings", "CacheMode", 9), 9u);
    EXPECT_EQ(app.GetAppRegistryKey(), nullptr);
}

} // namespace
