// The settings holder's values under HKEY_CURRENT_USER and the write-speed measurement that
// runs before every confirmation until a time is stored.
#include "DeleteSettings.h"
#include "ShellextOnAMachine.h"
#include "WriteSpeed.h"

#include <gtest/gtest.h>

namespace {

using DeleteSettings = ShellextOnAMachine;

// The registry tests go through the global g_DeleteSettings: they store a value with SetDword, or
// let MeasureWriteSpeed store one under "Delete Time", "Time", and read it back with GetDword. The
// default passed to GetDword differs from the stored value, so a missing value shows itself. A
// folder placed at the probe file's path makes a measurement fail, which tells a reused time from
// a new one.
const std::string settings_key = "Software\\QORB\\Lumivex\\";

bool key_exists(const std::string &key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

TEST_F(DeleteSettings, SetDwordMakesTheWholeKeyPathAndGetDwordReadsItBack)
{
    // Needs a current-user hive without this key, so that SetDword below has to make every level
    // of the path.
    ASSERT_FALSE(key_exists("Software\\QORB"));
    EXPECT_EQ(g_DeleteSettings.GetKeyPath(), settings_key.c_str());
    EXPECT_EQ(g_DeleteSettings.GetDword("Delete Time", "Time", 77), 77u) << "nothing stored: the default";

    ASSERT_TRUE(g_DeleteSettings.SetDword("Delete Time", "Time", 1234));
    EXPECT_TRUE(key_exists("Software\\QORB\\Lumivex\\Delete Time"));
    EXPECT_EQ(g_DeleteSettings.GetDword("Delete Time", "Time", 77), 1234u);
    EXPECT_EQ(g_DeleteSettings.GetDword("Delete Time", "Other", 77), 77u);

    // A value of another type is no DWORD to read.
    HKEY key = nullptr;
    ASSERT_TRUE(g_DeleteSettings.OpenOrCreateKey("Delete Time", &key));
    // The size is in bytes and counts the terminating NUL: 11 characters plus 1 make 12.
    RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE *>("a long text"), 12);
    RegCloseKey(key);
    EXPECT_EQ(g_DeleteSettings.GetDword("Delete Time", "Text", 77), 77u);
}

TEST_F(DeleteSettings, TheMeasurementStoresItsTimeAndLeavesNoProbeBehind)
{
    std::filesystem::path probe = machine.c_drive("WINDOWS/system32/Qdntest123");
    MeasureWriteSpeed();
    EXPECT_FALSE(std::filesystem::exists(probe));
    // The default marks "nothing stored". A default of 0 could be confused with the time of a very
    // quick write.
    DWORD stored = g_DeleteSettings.GetDword("Delete Time", "Time", 0xFFFFFFFF);
    EXPECT_NE(stored, 0xFFFFFFFFu) << "the time was stored";
    EXPECT_EQ(GetWriteTimeMs(), stored);
}

TEST_F(DeleteSettings, AStoredTimeIsTakenWithoutWritingAgain)
{
    ASSERT_TRUE(g_DeleteSettings.SetDword("Delete Time", "Time", 4321));
    // A folder in the probe's place: a measurement would fail to create its file.
    std::filesystem::create_directories(machine.c_drive("WINDOWS/system32/Qdntest123"));
    MeasureWriteSpeed();
    EXPECT_EQ(GetWriteTimeMs(), 4321u);
    EXPECT_TRUE(std::filesystem::is_directory(machine.c_drive("WINDOWS/system32/Qdntest123")));
}

TEST_F(DeleteSettings, AMeasurementThatCannotWriteStoresNothing)
{
    std::filesystem::create_directories(machine.c_drive("WINDOWS/system32/Qdntest123"));
    MeasureWriteSpeed();
    EXPECT_EQ(g_DeleteSettings.GetDword("Delete Time", "Time", 99), 99u);
    EXPECT_TRUE(std::filesystem::is_directory(machine.c_drive("WINDOWS/system32/Qdntest123")));
}

TEST_F(DeleteSettings, EnginesNeverStartedAreFreedAndDoNotHoldTheLibrary)
{
    CSecureDeleteEngine *first = g_DeleteSettings.CreateEngine();
    // The first pointer is not used after the second CreateEngine, and the test deletes neither
    // engine itself.
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(g_DeleteSettings.HasRunningEngine());
    EXPECT_EQ(CanUnloadModule(), S_OK);
    CSecureDeleteEngine *second = g_DeleteSettings.CreateEngine();
    EXPECT_NE(second, nullptr);
    EXPECT_FALSE(g_DeleteSettings.HasRunningEngine());
}

} // namespace
