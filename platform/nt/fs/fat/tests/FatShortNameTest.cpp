// The short names the driver gives new files and folders, judged by the raw root directory and
// by mdir, which shows each entry's short name beside its long one.
#include "FatVolumeFixture.h"

#include <regex>

namespace nt::test {
namespace {

struct ShortNameCase {
    const char16_t *name;
    bool folder;
    const char *raw;           // the short entry's eleven bytes
    unsigned char case_flags;  // its lowercase bits
    bool long_name;            // long-name entries go with it
    const char *mdir_short;    // the short name as mdir shows it
};

const ShortNameCase short_name_cases[] = {
    // 8.3 in upper case: the name itself, no tail, the long name beside it for the case.
    {u"Tree", true, "TREE       ", 0x00, true, "TREE"},
    {u"Folder", true, "FOLDER     ", 0x00, true, "FOLDER"},
    {u"Mixed.Txt", false, "MIXED   TXT", 0x00, true, "MIXED    TXT"},
    {u"Abcdefgh.txt", false, "ABCDEFGHTXT", 0x00, true, "ABCDEFGH TXT"},
    {u"README.Md", false, "README  MD ", 0x00, true, "README   MD"},
    // One case in each part: the short entry alone, its case bits giving the name back.
    {u"UPPER.TXT", false, "UPPER   TXT", 0x00, false, "UPPER    TXT"},
    {u"lower.txt", false, "LOWER   TXT", 0x18, false, "lower    txt"},
    {u"notes.TXT", false, "NOTES   TXT", 0x08, false, "notes    TXT"},
    {u"lowdir", true, "LOWDIR     ", 0x08, false, "lowdir"},
    // No 8.3 name once upper-cased: a numeric-tail alias.
    {u"Long name.txt", false, "LONGNA~1TXT", 0x00, true, "LONGNA~1 TXT"},
    {u"abcdefghi.txt", false, "ABCDEF~1TXT", 0x00, true, "ABCDEF~1 TXT"},
    {u"a+b.txt", false, "A_B~1   TXT", 0x00, true, "A_B~1    TXT"},
    {u"archive.tar.gz", false, "ARCHIV~1GZ ", 0x00, true, "ARCHIV~1 GZ"},
};

// "MIXED   TXT" as "MIXED.TXT".
std::string dotted(const std::string &raw)
{
    std::string base = raw.substr(0, 8);
    std::string extension = raw.substr(8);
    base.erase(base.find_last_not_of(' ') + 1);
    extension.erase(extension.find_last_not_of(' ') + 1);
    return extension.empty() ? base : base + "." + extension;
}

// mdir's lines by short name: "TREE         <DIR>     2026-12-19  10:43  Tree" gives "TREE" -> "Tree";
// before ten o'clock the hour has one digit.
std::map<std::string, std::string> mdir_names(const std::string &listing)
{
    static const std::regex line(R"(^(.{12}) +(<DIR>|\d[\d ]*) +\d{4}-\d\d-\d\d +\d?\d:\d\d *(.*)$)");
    std::map<std::string, std::string> names;
    std::istringstream lines(listing);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (!std::regex_match(text, match, line))
            continue;
        std::string short_name = match[1].str();
        while (!short_name.empty() && short_name.back() == ' ')
            short_name.pop_back();
        names[short_name] = match[3].str();
    }
    return names;
}

TEST_F(FatVolumeTest, ANameThatFitsEightDotThreeKeepsItAsItsShortName)
{
    make_volume("-F 16 -s 1", 8192);
    plug_volume(PARTITION_FAT_16);
    for (const ShortNameCase &c : short_name_cases)
        ASSERT_EQ(create(root + c.name, GENERIC_READ, FILE_CREATE, c.folder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE)
                      .status,
                  STATUS_SUCCESS)
            << narrow(c.name);
    Created top = create(root, FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE);
    ASSERT_EQ(top.status, STATUS_SUCCESS);
    auto listed = list_children(top.handle.get());
    ASSERT_TRUE(listed.ok());
    top.handle.reset();
    std::map<std::u16string, std::u16string> listed_short;
    for (const Listed &item : *listed)
        listed_short[item.name] = item.short_name;
    unplug_volume();

    EXPECT_EQ(fsck(), "");
    auto entries = raw_root_entries(volume);
    ASSERT_EQ(entries.size(), std::size(short_name_cases));
    auto shown = mdir_names(mtools("mdir", volume, "-a ::"));
    for (std::size_t i = 0; i < std::size(short_name_cases); ++i) {
        const ShortNameCase &c = short_name_cases[i];
        SCOPED_TRACE(narrow(c.name));
        EXPECT_EQ(entries[i].name, c.raw);
        EXPECT_EQ(entries[i].case_flags, c.case_flags);
        EXPECT_EQ(entries[i].long_name, c.long_name);
        ASSERT_TRUE(shown.count(c.mdir_short)) << mtools("mdir", volume, "-a ::");
        EXPECT_EQ(shown[c.mdir_short], c.long_name ? narrow(c.name) : "");
        // The listing gives a short name only where a long name goes with it.
        EXPECT_EQ(narrow(listed_short[c.name]), c.long_name ? dotted(c.raw) : "");
    }
}

} // namespace
} // namespace nt::test
