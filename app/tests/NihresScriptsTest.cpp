// Nihres.rc against Korvana.rc: the Japanese library must answer every id the program asks for
// with a resource of the same kind, formats taking the same arguments, menus with the same
// items, key texts and mnemonic letters, dialogs with the same controls where they stand.
#include "ScriptDrift.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

const std::filesystem::path app_folder = KORVANA_APP_FOLDER;

TEST(NihresScripts, TheJapaneseScriptKeepsToTheProgramsOwn)
{
    rc::ResourceScript original = script_drift::compile(app_folder / "Korvana.rc", {app_folder});
    rc::ResourceScript japanese = script_drift::compile(app_folder / "Nihres.rc", {app_folder});
    // Two scripts that compile to nothing would also show no difference, so the floor of 150
    // strings has to hold before the comparison means anything.
    ASSERT_GT(original.strings.size(), 150u);
    for (const std::string &difference : script_drift::differences(original, japanese))
        ADD_FAILURE() << difference;
}

// Each kind of drift in two small scripts is reported, so the comparison above cannot pass by
// looking at nothing.
class ScriptDriftCases : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and
        // pattern holds the real folder name only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "nihres-drift-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    rc::ResourceScript compile(const std::string &name, const std::string &text)
    {
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the compiler opens it.
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return script_drift::compile(folder_ / name, {});
    }

    std::filesystem::path folder_;
};

// In a raw string the \n and \t inside the quoted texts stay as a backslash and a letter, while
// the line ends are real newlines. The cases below therefore write \\n for the first and \n for
// the second.
constexpr char original_script[] = R"(
STRINGTABLE
BEGIN
    100 "Failed to write to device '%s'. [%d]"
    101 "Line one\nLine two"
    102 "Drive"
END
200 MENU
BEGIN
    POPUP "&Mount"
    BEGIN
        MENUITEM "M&ount...\tCtrl+M", 300
        MENUITEM SEPARATOR
        MENUITEM "&Unmount", 301
    END
END
400 DIALOGEX 0, 0, 100, 50
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
CAPTION "Title"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "Label", 401, 5, 5, 40, 8
    DEFPUSHBUTTON "OK", 1, 50, 30, 40, 14
END
500 ACCELERATORS
BEGIN
    "M", 300, VIRTKEY, CONTROL
END
)";

TEST_F(ScriptDriftCases, EveryKindOfDriftIsReported)
{
    struct Case {
        const char *from;
        const char *to;
        // Part of the wording that at least one reported difference must contain.
        const char *reported;
    };
    // Items and controls count from 0 and separators count too: in the popup "M&ount" is 0, the
    // separator 1 and "&Unmount" 2. Resource types 5 and 9 are Windows' numbers for dialogs and
    // accelerator tables.
    const Case cases[] = {
        {"'%s'. [%d]", "'%s'. [%s]", "string 100 takes"},
        {"'%s'. [%d]", "'%s'.", "string 100 takes"},
        {"Line one\\nLine two", "Line one Line two", "string 101 has other line breaks"},
        {"    102 \"Drive\"\n", "", "string 102 is missing"},
        {"M&ount...\\tCtrl+M", "M&ount...\\tCtrl+N", "keeps \"&O\\tCtrl+N\""},
        {"M&ount...\\tCtrl+M", "&Mount...\\tCtrl+M", "keeps \"&M\\tCtrl+M\""},
        {"        MENUITEM SEPARATOR\n", "", "has 2 items instead of 3"},
        {"\"&Unmount\", 301", "\"&Unmount\", 302", "item 2 has another id"},
        {"\"Label\", 401, 5, 5", "\"Label\", 401, 6, 5", "control 0 (id 401) is another control"},
        {"\"Label\", 401,", "\"Label\", 402,", "control 0 (id 401) is another control"},
        {"0, 0, 100, 50", "0, 0, 120, 50", "resource type 5 400 is laid out otherwise"},
        {"FONT 8,", "FONT 9,", "another font size"},
        {"\"M\", 300, VIRTKEY, CONTROL", "\"M\", 300, VIRTKEY, SHIFT", "resource type 9 500 is not the same"},
        {"400 DIALOGEX", "401 DIALOGEX", "resource type 5 400 is missing"},
    };
    rc::ResourceScript original = compile("Original.rc", original_script);
    // The unchanged text must give no difference, so what the cases report comes from their edits
    // alone.
    EXPECT_TRUE(script_drift::differences(original, compile("Same.rc", original_script)).empty());
    for (const Case &c : cases) {
        std::string drifted = original_script;
        std::size_t at = drifted.find(c.from);
        // Without this stop, a case whose text is no longer in the script would compare two equal
        // scripts.
        ASSERT_NE(at, std::string::npos) << c.from;
        drifted.replace(at, std::string(c.from).size(), c.to);
        bool found = false;
        std::string all;
        for (const std::string &difference : script_drift::differences(original, compile("Drifted.rc", drifted))) {
            // One matching report is enough; an edit may cause others, and all of them are printed
            // on failure.
            found = found || difference.find(c.reported) != std::string::npos;
            all += difference + "\n";
        }
        EXPECT_TRUE(found) << c.from << " -> " << c.to << " gave:\n" << all;
    }
}

} // namespace
