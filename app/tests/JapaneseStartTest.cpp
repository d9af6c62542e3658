// Korvana.exe started with LangId 1 on a machine: its password set-up, main window, menus and
// dialogs in Japanese from Nihres.dll beside it, and without the library the failure message
// and the end of the program.
#include "KorvanaOnMachine.h"

namespace app::testing {
namespace {

class JapaneseStart : public KorvanaOnMachine {
protected:
    void choose_japanese()
    {
        ASSERT_EQ(run({KORVANA_SET_VALUE, root.string(), "Software\\Korvana", "LangId", "1"}).status, 0);
    }
    void place_library() { fs::copy_file(NIHRES_LIBRARY, folder / "Nihres.dll"); }

    // The first start's password set-up, in Japanese.
    void set_up_password()
    {
        std::string setup = wait_for_window("Korvana のパスワード");
        ASSERT_FALSE(setup.empty()) << windows();
        EXPECT_NE(ui({"controls", setup}).output.find("Korvana のパスワードを設定してください。"), std::string::npos);
        for (const char *field : {"1042", "1043"}) {
            ui({"click", setup, field});
            ui({"type", setup, app_password});
        }
        ui({"click", setup, "1044"});
        ui({"type", setup, "hint"});
        ui({"click", setup, "1"});
    }
};

TEST_F(JapaneseStart, TheMainWindowMenusAndDialogsAreJapanese)
{
    install();
    place_library();
    choose_japanese();
    start();
    set_up_password();
    std::string main = wait_for_main_window();
    ASSERT_FALSE(main.empty()) << windows();

    // What a person sees, kept beside the build for looking at.
    fs::path picture = fs::path(KORVANA_PICTURES) / "KorvanaJapanese.png";
    fs::create_directories(picture.parent_path());
    ASSERT_EQ(ui({"snapshot", "Korvana", picture.string()}).status, 0);

    EXPECT_EQ(ui({"menu", main, "ヘルプ(&H)/Korvana のバージョン情報(&A)..."}).status, 0);
    std::string about = wait_for_window("Korvana のバージョン情報");
    ASSERT_FALSE(about.empty()) << windows();
    EXPECT_NE(ui({"controls", about}).output.find("Korvana バージョン 1.0"), std::string::npos);
    ui({"click", about, "1"});
}

TEST_F(JapaneseStart, WithoutTheLibraryTheProgramSaysSoAndEnds)
{
    install();
    choose_japanese();
    start();
    std::string box = wait_for_window("Korvana", "#32770");
    ASSERT_FALSE(box.empty()) << windows();
    EXPECT_NE(ui({"controls", box}).output.find("Failed to load Language specific resources"), std::string::npos);
    ui({"click", box, "1"});
    EXPECT_EQ(programs.back()->wait(), 0);
    // The exit ran: the running state is written back.
    EXPECT_NE(registry("HKCU").find("\"KVRuning\"=dword:00000000"), std::string::npos);
}

} // namespace
} // namespace app::testing
