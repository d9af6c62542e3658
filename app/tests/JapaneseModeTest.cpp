// Japanese mode as start-up enters it and exit leaves it: the non-client fonts in the Japanese
// face and the program's texts from Nihres.dll in its folder, and at exit the fonts as they were
// and the program's own texts again; without the library, the failure message.
#include "OnAMachineForTheEngine.h"

#include "app/Velmorer.h"
#include "app/resource.h"
#include "win32/user32/MessageSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// The using-declaration republishes EnterJapaneseMode with public access, so a test can call that
// one start-up step on its own.
class JapaneseStart : public CVelmorerApp {
public:
    using CVelmorerApp::EnterJapaneseMode;
};

class JapaneseMode : public engine::testing::OnAMachineForTheEngine {
protected:
    void SetUp() override
    {
        OnAMachineForTheEngine::SetUp();
        HKEY key = NULL;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Korvana", 0, NULL, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, NULL, &key, NULL),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // The baseline has to be read before the program object exists and can touch the fonts;
        // every later comparison and the clean-up rest on it.
        before_ = metrics();
        // The sink is one shared instance, so boxes left from earlier would spoil the tests'
        // checks for none or exactly one.
        win32::ui::MessageSink::instance().clear();
        program = std::make_unique<JapaneseStart>();
    }
    // Puts the fonts back even when a test stopped before ExitInstance, so the next SetUp does not
    // take Japanese faces as its baseline. The resource handle is process-wide too and is reset
    // for the same reason.
    void TearDown() override
    {
        program.reset();
        SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof before_, &before_, 0);
        AfxSetResourceHandle(NULL);
        win32::ui::MessageSink::instance().clear();
        OnAMachineForTheEngine::TearDown();
    }

    void place_library() const
    {
        std::filesystem::copy_file(NIHRES_LIBRARY, machine.c_drive("Korvana/Nihres.dll"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    static NONCLIENTMETRICSA metrics()
    {
        // Zeroed first, so bytes the call leaves alone are equal in two readings;
        // expect_metrics_as_before compares them raw.
        NONCLIENTMETRICSA now{};
        now.cbSize = sizeof now;
        EXPECT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof now, &now, 0));
        return now;
    }
    static CString text(UINT id)
    {
        CString loaded;
        loaded.LoadString(id);
        return loaded;
    }
    // Loads the menu afresh on each call, so the title follows whichever module is the resource
    // handle at that moment. If nothing loads, the zeroed buffer gives an empty string and the
    // comparison fails.
    static std::string first_menu_title()
    {
        HMENU menu = LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
        char title[64] = {};
        GetMenuStringA(menu, 0, title, sizeof title, MF_BYPOSITION);
        DestroyMenu(menu);
        return title;
    }
    void expect_japanese_faces() const
    {
        NONCLIENTMETRICSA now = metrics();
        EXPECT_STREQ(now.lfCaptionFont.lfFaceName, "MS UI Gothic");
        EXPECT_STREQ(now.lfMenuFont.lfFaceName, "MS UI Gothic");
        EXPECT_STREQ(now.lfMessageFont.lfFaceName, "MS UI Gothic");
        // The status font is not switched: it must keep the face it had at SetUp, whatever that
        // was.
        EXPECT_STREQ(now.lfStatusFont.lfFaceName, before_.lfStatusFont.lfFaceName);
    }
    void expect_metrics_as_before() const
    {
        NONCLIENTMETRICSA now = metrics();
        // Compares the whole structure, so a changed height, weight or border width fails as well
        // as a face; the menu face is printed only as a hint.
        EXPECT_EQ(std::memcmp(&now, &before_, sizeof now), 0) << now.lfMenuFont.lfFaceName;
    }

    NONCLIENTMETRICSA before_{};
    std::unique_ptr<JapaneseStart> program;
};

TEST_F(JapaneseMode, TextsComeFromTheLibraryUntilExitPutsTheFontsAndTextsBack)
{
    place_library();
    ASSERT_TRUE(program->EnterJapaneseMode());
    expect_japanese_faces();
    EXPECT_EQ(text(IDS_TREE_SEARCH), "検索");
    EXPECT_EQ(first_menu_title(), "暗号化(&K)");
    EXPECT_TRUE(win32::ui::MessageSink::instance().shown().empty());

    program->ExitInstance();
    expect_metrics_as_before();
    EXPECT_EQ(program->m_LanguageLibrary, nullptr);
    EXPECT_EQ(text(IDS_TREE_SEARCH), "Search");
    EXPECT_EQ(first_menu_title(), "&Kivel");
}

// The fonts stay Japanese until the end of the process, when exit puts them back.
TEST_F(JapaneseMode, WithoutTheLibraryTheFailureMessageEndsStartUp)
{
    EXPECT_FALSE(program->EnterJapaneseMode());
    auto boxes = win32::ui::MessageSink::instance().shown();
    // Must be an ASSERT: with no box shown, the next line would index an empty list.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to load Language specific resources");
    EXPECT_EQ(text(IDS_TREE_SEARCH), "Search");
    // The faces are already switched although the call returned false, so ExitInstance still has
    // fonts to restore on this path.
    expect_japanese_faces();

    program->ExitInstance();
    expect_metrics_as_before();
}

} // namespace
