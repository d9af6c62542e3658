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

std::string compacted(const char *path, UINT width)
{
    char out[MAX_PATH + 1] = "untouched";
    EXPECT_TRUE(PathCompactPathExA(out, path, width, 0));
    return out;
}

TEST(PathCompactPathEx, KeepsTheNameAndTheStartWithinTheWidth)
{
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
        EXPECT_LT(out.size(), c.width) << c.path;
    }
}

TEST(PathCompactPathEx, RefusesMissingBuffersAndNoRoom)
{
    char out[8];
    EXPECT_FALSE(PathCompactPathExA(nullptr, "E:\\a", 8, 0));
    EXPECT_FALSE(PathCompactPathExA(out, nullptr, 8, 0));
    EXPECT_FALSE(PathCompactPathExA(out, "E:\\a", 0, 0));
}

} // namespace
