// The gallery as a program on a machine, seen and driven by `machine ui` from another process:
// each request goes through the session's window station to the gallery, which performs it on
// its window's thread and answers.
#include "MachineToolRuns.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using host::testing::Subprocess;

class GalleryOnMachine : public ::testing::Test {
protected:
    // Builds a fresh machine for each test, boots it, installs the gallery there and starts it
    // through the tool. The test body begins once the gallery has said that its window is up.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "korvana-gallery-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
        parent = ::mkdtemp(pattern.data());
        root = parent / "machine";
        ASSERT_EQ(run({KORVANA_MACHINE_TOOL, "create", root.string()}).status, 0);
        ASSERT_EQ(tool({"boot"}).status, 0);
        fs::path folder = root / "C" / "Program Files" / "Gallery";
        fs::create_directories(folder);
        fs::copy_file(KORVANA_GALLERY, folder / "Gallery.exe");
        fs::permissions(folder / "Gallery.exe", fs::perms::owner_all);
        gallery = std::make_unique<Subprocess>(std::vector<std::string>{
            KORVANA_MACHINE_TOOL, "--machine", root.string(), "run", "C:\\Program Files\\Gallery\\Gallery.exe"});
        // Waits for the program's first line, printed after its window is made, so requests by
        // handle have a window to reach.
        std::string ready = gallery->read_line();
        ASSERT_EQ(ready.rfind("ready ", 0), 0u) << ready;
        // Skips the six characters of "ready " and takes the sixteen hexadecimal digits that the
        // program prints, zeros included.
        handle = ready.substr(6, 16);
    }

    // Runs even when SetUp failed part way, so gallery may be null here. The folder goes last, as
    // the machine lives in it, and a failure to remove it is ignored.
    void TearDown() override
    {
        gallery.reset();
        tool({"shutdown"});
        std::error_code ignored;
        fs::remove_all(parent, ignored);
    }

    using Outcome = host::testing::ToolOutcome;
    static Outcome run(std::vector<std::string> arguments) { return host::testing::run_program(std::move(arguments)); }
    Outcome tool(std::vector<std::string> arguments) const { return runs().tool(std::move(arguments)); }
    Outcome ui(std::vector<std::string> arguments) const { return runs().ui(std::move(arguments)); }
    host::testing::MachineToolRuns runs() const { return {KORVANA_MACHINE_TOOL, root}; }
    // The line `ui controls` prints for the control with the id, without where it lies.
    std::string control_line(const std::string &id)
    {
        return line_of(ui({"controls", handle}).output, id);
    }
    // Finds the line that begins with the id and a space, so "100" does not match "1001". The cut
    // is at the last " at ", which spares a control's text holding the same word. A missing id
    // gives a sentence, which then shows up in the failed comparison.
    static std::string line_of(const std::string &listing, const std::string &id)
    {
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(id + " ", 0) == 0)
                return line.substr(0, line.rfind(" at "));
        return "no line for " + id;
    }

    fs::path parent;
    fs::path root;
    std::unique_ptr<Subprocess> gallery;
    std::string handle;
};

TEST_F(GalleryOnMachine, ControlsAreListedAndDrivenByHandleOrTitle)
{
    auto listed = ui({"controls", handle});
    ASSERT_EQ(listed.status, 0) << listed.output;
    EXPECT_EQ(line_of(listed.output, "1001"), "1001 Button \"&Check me\" focused unchecked");
    EXPECT_EQ(line_of(listed.output, "1016"), "1016 Edit \"Fixed text\"");
    EXPECT_EQ(line_of(listed.output, "1041"), "1041 ComboBox \"One\" selection 0 items \"One\" \"Two\" \"Three\"");

    // By title here, by handle below: the tool takes either for the same window.
    EXPECT_EQ(ui({"click", "Control Gallery", "1001"}).status, 0);
    EXPECT_EQ(control_line("1001"), "1001 Button \"&Check me\" focused checked");
    EXPECT_EQ(ui({"click", handle, "1012"}).status, 0);
    EXPECT_EQ(ui({"type", handle, "Hello there"}).status, 0);
    EXPECT_EQ(control_line("1012"), "1012 Edit \"Hello there\" focused");
    EXPECT_EQ(ui({"choose", handle, "1041", "Three"}).status, 0);
    EXPECT_EQ(control_line("1035"), "1035 Static \"Combo: Three\"");
    EXPECT_EQ(ui({"key", handle, "Tab"}).status, 0);
    // Only the start is compared, as the control's items follow on the line. Tab came here from
    // the drop list, which the choice had left focused.
    EXPECT_EQ(control_line("1042").find("1042 ComboBox \"\" focused"), 0u) << control_line("1042");
}

TEST_F(GalleryOnMachine, AMenuCommandsBoxIsAWindowOfTheSessionToAnswer)
{
    auto picked = ui({"menu", handle, "&Help/&About..."});
    // The tool answers while the box is still open, although the gallery is inside MessageBoxA;
    // otherwise the box could not be listed and answered next.
    ASSERT_EQ(picked.status, 0) << picked.output;
    std::string windows = ui({"windows"}).output;
    EXPECT_NE(windows.find("class #32770 title \"About the gallery\" visible"), std::string::npos) << windows;
    EXPECT_EQ(ui({"key", "About the gallery", "Enter"}).status, 0);
    windows = ui({"windows"}).output;
    EXPECT_EQ(windows.find("About the gallery"), std::string::npos) << windows;

    // Works only once the box is gone and the gallery takes commands again. The path is given
    // without ampersands.
    auto details = ui({"menu", handle, "View/Details..."});
    EXPECT_EQ(details.status, 0) << details.output;
    EXPECT_NE(ui({"windows"}).output.find("title \"Details\" visible"), std::string::npos);
}

TEST_F(GalleryOnMachine, ASnapshotIsAPngWhereTheToolWasAskedToPutIt)
{
    fs::path picture = parent / "shot.png";
    auto taken = ui({"snapshot", handle, picture.string()});
    ASSERT_EQ(taken.status, 0) << taken.output;
    std::ifstream file(picture, std::ios::binary);
    // Zeroed, so a missing or short file fails the comparison instead of leaving bytes undefined.
    char signature[8] = {};
    file.read(signature, sizeof signature);
    EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1a\n");
}

// Status 1 marks a request that was understood but refused, and status 2 a command line lacking an
// operand, such as a click without a control id. The cases share one gallery, so a refusal must
// leave it able to answer the next request.
TEST_F(GalleryOnMachine, RefusalsAreSaidInWords)
{
    struct Case {
        std::vector<std::string> request;
        int status;
        const char *said;
    } cases[] = {
        {{"click", handle, "4242"}, 1, "no control with that id"},
        {{"choose", handle, "1041", "Four"}, 1, "no such item"},
        {{"key", handle, "Ctrl+Bogus"}, 1, "operand is not one the program takes"},
        {{"menu", handle, "&File/&Print"}, 1, "no such item"},
        {{"controls", "No Such Window"}, 1, "no window No Such Window"},
        {{"snapshot", "ffffffffffffffff", "x.png"}, 1, "no window"},
        {{"click", handle}, 2, "usage"},
    };
    for (const Case &c : cases) {
        auto outcome = ui(c.request);
        EXPECT_EQ(outcome.status, c.status) << c.request[0] << ": " << outcome.output;
        EXPECT_NE(outcome.output.find(c.said), std::string::npos) << outcome.output;
    }
}

TEST_F(GalleryOnMachine, EnterEndsTheGalleryWhichReportsWhatItsControlsHeld)
{
    ASSERT_EQ(ui({"click", handle, "1012"}).status, 0);
    ASSERT_EQ(ui({"type", handle, "Bye"}).status, 0);
    ASSERT_EQ(ui({"key", handle, "Enter"}).status, 0);
    // SetUp has already taken the "ready" line, so the remaining output starts with how the
    // gallery ended.
    std::string said = gallery->read_all();
    EXPECT_EQ(said.rfind("ended ok\n", 0), 0u) << said;
    // The report has the same line format as the tool's listing, so line_of() reads both.
    EXPECT_EQ(line_of(said, "1012"), "1012 Edit \"Bye\" focused");
    EXPECT_EQ(gallery->wait(), 0);
}

} // namespace
