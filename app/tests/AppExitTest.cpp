// The end of a run on a machine: the exit restores what the program changed in the session (the
// fonts of Japanese mode, the shell's drive notifications) whether or not its registry key is
// still there, and writes its running state back only while the key exists, so that after the
// uninstaller's "/vdbm829" removed it the key does not come back.
#include "MainFrameFixture.h"

#include "app/Options.h"
#include "engine/RegistryAccess.h"

#include <gtest/gtest.h>

#include <cstring>

namespace app::testing {
namespace {

class AppExit : public MainFrameOnAMachine {
protected:
    static std::string message_font_face()
    {
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        EXPECT_TRUE(::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
        return metrics.lfMessageFont.lfFaceName;
    }
    // As Japanese mode leaves the session: other fonts in force, the system's kept to restore.
    void enter_japanese_fonts()
    {
        app->m_SavedMetrics.cbSize = sizeof app->m_SavedMetrics;
        ASSERT_TRUE(::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof app->m_SavedMetrics,
                                            &app->m_SavedMetrics, 0));
        NONCLIENTMETRICSA japanese = app->m_SavedMetrics;
        std::strncpy(japanese.lfMessageFont.lfFaceName, "MS UI Gothic", LF_FACESIZE - 1);
        ASSERT_TRUE(::SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof japanese, &japanese, 0));
    }
    static void remove_program_key()
    {
        for (const char *key : {KORVANA_OPTION_KEY, KORVANA_VOLUME_CREATE_KEY, KORVANA_KEY})
            ::RegDeleteKeyA(HKEY_CURRENT_USER, key);
        ASSERT_FALSE(CRegistryAccess::KeyExists(HKEY_CURRENT_USER, KORVANA_KEY));
    }
};

TEST_F(AppExit, RestoresTheSessionEitherWayAndWritesItsStateOnlyWhileTheKeyExists)
{
    for (bool key_removed : {false, true}) {
        SCOPED_TRACE(key_removed ? "key removed" : "key there");
        ASSERT_TRUE(CRegistryAccess::WriteString(HKEY_CURRENT_USER, KORVANA_KEY, "RuningPath", REG_SZ, "C:\\K"));
        WriteProgramFlag("KVRuning", 1);
        std::string system_face = message_font_face();
        enter_japanese_fonts();
        ASSERT_TRUE(app->RegisterMediaNotify(window));
        if (key_removed)
            remove_program_key();

        app->ExitInstance();

        EXPECT_EQ(message_font_face(), system_face);
        EXPECT_EQ(app->m_MediaNotifyId, 0u) << "the drive notifications were left registered";
        EXPECT_EQ(CRegistryAccess::KeyExists(HKEY_CURRENT_USER, KORVANA_KEY) != FALSE, !key_removed);
        if (!key_removed) {
            EXPECT_EQ(ReadProgramFlag("KVRuning"), 0);
            char path[REGISTRY_STRING_BUFFER] = {};
            EXPECT_TRUE(CRegistryAccess::ReadString(HKEY_CURRENT_USER, KORVANA_KEY, path, "RuningPath"));
            EXPECT_STREQ(path, "");
        }
    }
}

} // namespace
} // namespace app::testing
