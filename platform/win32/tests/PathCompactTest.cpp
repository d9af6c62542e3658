/*
 * Checks how PathCompactPathExA shortens a path to a width that counts the terminating NUL. Tables
 * of paths and widths go through one helper, and each result is compared with the exact text and
 * with the width. The file name is kept whole where it fits, and the start of the path fills what
 * is left before the dots.
 */
#include <shlwapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct CompactCase {
    const char *path;
    UINT width;
    const char *shortened;
};

// The buffer starts with a marker text, so a call that reported success without writing would not
// pass for an empty result, which width 1 expects.
std::string compacted(const char *path, UINT width)
{
    char out[MAX_PATH + 1] = "untouched";
    EXPECT_TRUE(PathCompactPathExA(out, path, width, 0));
    return out;
}

TEST(PathCompactPathEx, KeepsTheNameAndTheStartWithinTheWidth)
{
    // Width 30 leaves 29 characters, so the 29-character path is unchanged. In the next case
    // "\box.qvd" takes 8 and the dots 3, leaving 18 for the start. A name too long by itself loses
    // its folder and its own end.
    const CompactCase cases[] = {
        {"E:\\short.qvd", 30, "E:\\short.qvd"},
        {"E:\\exactly\\29\\characters1.qvd", 30, "E:\\exactly\\29\\characters1.qvd"},
        {"E:\\Users\\someone\\Documents\\Private\\box.qvd", 30, "E:\\Users\\someone\\D...\\box.qvd"},
        {"\\Device\\Harddisk12\\Partition3", 20, "\\Devi...\\Partition3"},
        {"E:\\a\\a-file-name-far-longer-than-the-width.qvd", 20, "a-file-name-far-..."},
        {"noseparatorsatallinthisname.qvd", 10, "nosepa..."},
        {"E:\\abc\\defghij", 3, ".."},
        {"E:\\abc", 1, ""},
    };
    for (const CompactCase &c : cases) {
        std::string out = compacted(c.path, c.width);
        EXPECT_EQ(out, c.shortened) << c.path << " in " << c.width;
        // Strictly less, since the NUL needs a place within the width too.
        EXPECT_LT(out.size(), c.width) << c.path;
    }
}

// The widths the program shows paths in: its lists (30), its password prompt (35), its wider
// boxes (60). Two paths that differ only past the kept start compact alike.
TEST(PathCompactPathEx, AtTheProgramsWidths)
{
    const char *deep_one = "C:\\a\\very\\deep\\folder\\one\\Data\\x.qvd";
    const char *deep_two = "C:\\a\\very\\deep\\folder\\two\\Data\\x.qvd";
    const char *long_name = "C:\\Data\\a-container-whose-name-alone-is-far-too-long-for-it.qvd";
    // At 60 the long name with its backslash takes 56 of 59 characters and the dots 3, so nothing
    // of the start remains. At 35 even the name is cut, to 31 characters and the dots.
    const CompactCase cases[] = {
        {deep_one, 30, "C:\\a\\very\\deep\\folde...\\x.qvd"},
        {deep_two, 30, "C:\\a\\very\\deep\\folde...\\x.qvd"},
        {deep_one, 35, "C:\\a\\very\\deep\\folder\\one...\\x.qvd"},
        {deep_one, 60, deep_one},
        {long_name, 30, "a-container-whose-name-alo..."},
        {long_name, 35, "a-container-whose-name-alone-is..."},
        {long_name, 60, "...\\a-container-whose-name-alone-is-far-too-long-for-it.qvd"},
        {"C:\\Users\\someone\\Documents\\Vaults\\2026\\private-box.qvd", 35,
         "C:\\Users\\someon...\\private-box.qvd"},
        {"C:\\Users\\someone\\Documents\\Vaults\\2026\\private-box.qvd", 60,
         "C:\\Users\\someone\\Documents\\Vaults\\2026\\private-box.qvd"},
    };
    for (const CompactCase &c : cases) {
        std::string out = compacted(c.path, c.width);
        EXPECT_EQ(out, c.shortened) << c.path << " in " << c.width;
        EXPECT_LT(out.size(), c.width) << c.path;
    }
}

TEST(PathCompactPathEx, RefusesMissingBuffersAndNoRoom)
{
    char out[8];
    // Width 0 has no room even for the NUL and fails, whereas width 1 succeeds with an empty
    // string.
    EXPECT_FALSE(PathCompactPathExA(nullptr, "E:\\a", 8, 0));
    EXPECT_FALSE(PathCompactPathExA(out, nullptr, 8, 0));
    EXPECT_FALSE(PathCompactPathExA(out, "E:\\a", 0, 0));
}

} // namespace
