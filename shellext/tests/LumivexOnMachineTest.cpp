// Lumivex.dll on a running machine, as a person meets it: regsvr32 registers and removes it,
// explorer.exe's context menu of a file and of a folder carries its item, the question comes up,
// and a deletion shows its progress window, whose Cancel asks and on Yes stops with the files not
// yet reached left as they were.
#include "ExplorerMachine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;
// The path as programs on the machine see it. It must name the file that SetUp installs under
// WINDOWS/system32.
constexpr const char *server = "C:\\WINDOWS\\system32\\Lumivex.dll";
constexpr const char *class_id = "{3F1B6C2A-94D7-4E0B-A5C8-71D2E60B9F34}";
constexpr const char *item_text = "Ternwick Nullspan";
constexpr const char *box_title = "Ternwick Nullspan";
// Begins with the text of box_title, so a search for a window must match the whole title to tell
// the two apart.
constexpr const char *progress_title = "Ternwick Nullspan - Zero Write";

class LumivexOnMachine : public ExplorerMachine {
protected:
    // The base goes first because install copies into the machine that it sets up. Registration is
    // left to each test.
    void SetUp() override
    {
        ExplorerMachine::SetUp();
        install(LUMIVEX_LIBRARY, "WINDOWS/system32/Lumivex.dll");
    }

    bool window_shown(const std::string &title) const
    {
        // The closing quote in the pattern keeps box_title from matching the progress window, and
        // "visible" leaves out a window that exists but is hidden.
        return ui({"windows"}).output.find("title \"" + title + "\" visible") != std::string::npos;
    }
    // Waits a bounded while for a window of the session to show or to go.
    bool wait_for(const std::string &title, bool shown) const
    {
        // 300 tries 50 ms apart give at least 15 seconds, plus the time the listings take. Running
        // out returns false, so the caller decides whether that ends the test.
        for (int tries = 0; tries < 300; ++tries) {
            if (window_shown(title) == shown)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string controls_of(const std::string &title) const { return ui({"controls", title}).output; }
    // The window's controls once one of them shows `text`, waiting a bounded while for it.
    std::string controls_showing(const std::string &title, const std::string &text) const
    {
        // Unlike wait_for, this returns the last listing even if the text did not appear within
        // its 300 tries. The caller has to search the result again, and can print it when the text
        // is missing.
        std::string shown = controls_of(title);
        for (int tries = 0; tries < 300 && shown.find(text) == std::string::npos; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            shown = controls_of(title);
        }
        return shown;
    }

    // A failed ASSERT returns from this helper only; the test that called it continues. With /s
    // regsvr32 shows no message box that would need an answer.
    void registered() const { ASSERT_EQ(tool({"run", regsvr32, "/s", server}).status, 0); }

    // The folder's files of `size` bytes of one letter each.
    void make_big_files(const std::string &folder, int count, size_t size) const
    {
        fs::create_directories(root / "C" / "Files" / folder);
        for (int i = 0; i < count; ++i) {
            std::string name = "f";
            // Starting at 10 keeps the numbers at two digits for up to 90 files, so 40 files run
            // from f10.dat to f49.dat and sort by name in the order they were made.
            name += std::to_string(10 + i);
            name += ".dat";
            std::ofstream(root / "C" / "Files" / folder / name, std::ios::binary) << std::string(size, 'Q');
        }
    }
    // Counts files whose whole content is still the original. One that is deleted, cut short or
    // overwritten even in part drops out of the count. The folder itself must still exist, since
    // the iterator throws if it can't open it.
    int files_intact(const std::string &folder, size_t size) const
    {
        int intact = 0;
        for (const auto &entry : fs::directory_iterator(root / "C" / "Files" / folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            if (std::string(std::istreambuf_iterator<char>(in), {}) == std::string(size, 'Q'))
                ++intact;
        }
        return intact;
    }

};

TEST_F(LumivexOnMachine, Regsvr32WritesTheHandlersKeysAndRemovesTheClassKeys)
{
    auto registered = tool({"run", regsvr32, "/s", server});
    ASSERT_EQ(registered.status, 0) << registered.output;
    const std::string id = class_id;
    auto classes = tool({"reg", "export", "HKLM\\Software\\Classes\\CLSID\\" + id});
    // The pattern runs from the end of the key's name straight into its first value, so the text
    // must be the default value of that key and not of another one in the export.
    EXPECT_NE(classes.output.find("\\CLSID\\" + id + "]\n@=\"SimpleShlExtFernwold\"\n"), std::string::npos)
        << classes.output;
    // The export doubles backslashes inside values but not in key names, and the C++ literal
    // doubles them again, hence four here for one in the path.
    EXPECT_NE(classes.output.find("\\InProcServer32]\n@=\"C:\\\\WINDOWS\\\\system32\\\\Lumivex.dll\"\n"
                                  "\"ThreadingModel\"=\"Apartment\"\n"),
              std::string::npos)
        << classes.output;
    // The first three keys hold the class id as their default value. The Approved key has it as
    // the name of a value instead.
    const struct {
        std::string key;
        std::string row;
    } rows[] = {
        {"HKLM\\Software\\Classes\\clsid\\SimpleShlExtFernwold", "@=\"" + id + "\"\n"},
        {"HKLM\\Software\\Classes\\*\\shellex\\ContextMenuHandlers\\SimpleShlExtFernwold", "@=\"" + id + "\"\n"},
        {"HKLM\\Software\\Classes\\Folder\\shellex\\ContextMenuHandlers\\SimpleShlExtFernwold", "@=\"" + id + "\"\n"},
        {"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved",
         "\"" + id + "\"=\"SimpleShlExtFernwold\""},
    };
    for (const auto &row : rows) {
        auto listed = tool({"reg", "export", row.key});
        EXPECT_NE(listed.output.find(row.row), std::string::npos) << row.key << ":\n" << listed.output;
    }

    auto removed = tool({"run", regsvr32, "/u", "/s", server});
    EXPECT_EQ(removed.status, 0) << removed.output;
    // Status 1 from the export means that the key is gone.
    EXPECT_EQ(tool({"reg", "export", "HKLM\\Software\\Classes\\CLSID\\" + id}).status, 1);
    // rows[1] and rows[2] are the handler keys for files and for folders, so reordering the table
    // changes what is checked here.
    EXPECT_EQ(tool({"reg", "export", rows[1].key}).status, 1);
    EXPECT_EQ(tool({"reg", "export", rows[2].key}).status, 1);
    auto again = tool({"run", regsvr32, "/u", "/s", server});
    EXPECT_EQ(again.status, 5) << "nothing was left to remove: the server's own failure";
}

TEST_F(LumivexOnMachine, TheFilesMenuCarriesTheItemAndNoKeepsTheFile)
{
    registered();
    std::string window = start_explorer();
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(ui({"rclick", window, "1", "report.txt"}).status, 0);
    auto picked = ui({"popup", window, item_text});
    ASSERT_EQ(picked.status, 0) << picked.output;
    ASSERT_TRUE(wait_for(box_title, true));
    EXPECT_NE(controls_of(box_title).find("This operation will permanently delete the selected files or folders."),
              std::string::npos);
    // The buttons are clicked by their standard dialog ids: 7 is No and 6 is Yes, with 1 for OK
    // and 2 for Cancel elsewhere.
    ASSERT_EQ(ui({"click", box_title, "7"}).status, 0);
    // The box has to be gone before the next check, or a progress window that followed the answer
    // could be missed.
    EXPECT_TRUE(wait_for(box_title, false));
    EXPECT_FALSE(window_shown(progress_title));
    std::ifstream kept(root / "C" / "Files" / "report.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "report");
}

TEST_F(LumivexOnMachine, CancelOnTheFoldersDeletionAsksAndYesStopsWithTheRestIntact)
{
    const int count = 40;
    // 2 << 20 is 2 MiB, so the 40 files come to 80 MiB. The run must last long enough for the
    // Cancel click to land before half of the files are reached.
    const size_t size = 2 << 20;
    make_big_files("Big", count, size);
    registered();
    std::string window = start_explorer();
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(ui({"rclick", window, "1", "Big"}).status, 0);
    ASSERT_EQ(ui({"popup", window, item_text}).status, 0);
    ASSERT_TRUE(wait_for(box_title, true));
    ASSERT_EQ(ui({"click", box_title, "6"}).status, 0);

    ASSERT_TRUE(wait_for(progress_title, true));
    // The status line names the file the worker is at.
    std::string shown = controls_showing(progress_title, "Location: C:\\\\Files\\\\Big\\\\f");
    EXPECT_NE(shown.find("202 msctls_progress32"), std::string::npos) << shown;
    // The controls listing doubles backslashes too. The pattern stops at the "f" every file name
    // begins with, since which file the worker has reached is not fixed.
    EXPECT_NE(shown.find("Location: C:\\\\Files\\\\Big\\\\f"), std::string::npos) << shown;
    ui({"snapshot", progress_title, (fs::path(LUMIVEX_PICTURES) / "lumivex-progress.png").string()});

    ASSERT_EQ(ui({"click", progress_title, "2"}).status, 0);
    ASSERT_TRUE(wait_for(box_title, true));
    EXPECT_NE(controls_of(box_title).find("Do you want to cancel the operation?"), std::string::npos);
    ui({"snapshot", box_title, (fs::path(LUMIVEX_PICTURES) / "lumivex-cancel-question.png").string()});
    // The worker holds while the question is open.
    int waiting = files_intact("Big", size);
    // Half a second is given for a worker that did not hold to spoil another file. One already
    // partly overwritten is missing from both counts, so it does not upset the comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(files_intact("Big", size), waiting);

    ASSERT_EQ(ui({"click", box_title, "6"}).status, 0);
    EXPECT_TRUE(wait_for(progress_title, false));
    // Counted once the progress window has gone. With 40 files the result must be from 20 to 39:
    // at least one was lost, and at least half were spared.
    int intact = files_intact("Big", size);
    EXPECT_GE(intact, count / 2) << "the files not reached are left alone";
    EXPECT_LT(intact, count) << "the run had begun";
    // A second count after a pause catches a worker that went on after its window had closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(files_intact("Big", size), intact) << "a stopped worker writes nothing more";
    // This title is searched for with a single backslash, unlike the path in the controls listing.
    EXPECT_TRUE(window_shown("C:\\Files")) << "explorer.exe lives on";
}

// A delete that runs to the end tells so in a box that explorer.exe shows on its own thread (the
// worker making it would end the process), and the file is gone.
TEST_F(LumivexOnMachine, ARunToTheEndShowsTheFinalBoxAndExplorerLivesOn)
{
    registered();
    std::string window = start_explorer();
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(ui({"rclick", window, "1", "report.txt"}).status, 0);
    ASSERT_EQ(ui({"popup", window, item_text}).status, 0);
    ASSERT_TRUE(wait_for(box_title, true));
    ASSERT_EQ(ui({"click", box_title, "6"}).status, 0);

    // The scrub's own boxes (a volume it may not clear) come first, each answered in turn.
    const std::string final_text = "The delete operation is complete successfully.";
    // The question, the scrub's boxes and the final box share one title, so they are told apart by
    // the text of their controls.
    std::string shown = controls_of(box_title);
    for (int tries = 0; tries < 300 && shown.find(final_text) == std::string::npos; ++tries) {
        // The question just answered has no OK button, so it is not clicked if it is still listed.
        // The loop condition is tested before each click, which leaves the final box open for the
        // checks below.
        if (shown.find("1 Button \"OK\"") != std::string::npos)
            ui({"click", box_title, "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shown = controls_of(box_title);
    }
    ASSERT_NE(shown.find(final_text), std::string::npos) << shown;
    EXPECT_FALSE(fs::exists(root / "C" / "Files" / "report.txt")) << "the box comes after the delete";
    // Looked at before the final box is answered, as the progress window is expected to close
    // after that answer.
    EXPECT_TRUE(window_shown(progress_title)) << "the window waits for its box to be answered";
    ui({"snapshot", box_title, (fs::path(LUMIVEX_PICTURES) / "lumivex-complete.png").string()});
    ASSERT_EQ(ui({"click", box_title, "1"}).status, 0);

    EXPECT_TRUE(wait_for(box_title, false));
    EXPECT_TRUE(wait_for(progress_title, false)) << "the answered box lets the window close";
    EXPECT_FALSE(fs::exists(root / "C" / "Files" / "report.txt"));
    EXPECT_TRUE(window_shown("C:\\Files")) << "explorer.exe lives on";
}

} // namespace
