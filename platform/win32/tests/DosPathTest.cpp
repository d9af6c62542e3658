/*
 * Tables of Windows paths checked against two conversions. One turns a path and a current folder
 * into the kernel's NT path, which is compared as UTF-8; the other splits a search path into
 * folder and pattern.
 */
#include "host/common/Utf16.h"
#include "win32/kernel32/DosPath.h"

#include <winerror.h>

#include <gtest/gtest.h>

namespace {

TEST(DosPath, WindowsFormsBecomeTheNtPathsTheKernelResolves)
{
    struct Case {
        const char *path;
        const char *nt;
    };
    const Case cases[] = {
        {"C:\\dir\\f.qvd", "\\??\\C:\\dir\\f.qvd"},
        {"c:/dir/f.qvd", "\\??\\c:\\dir\\f.qvd"},
        {"C:\\", "\\??\\C:\\"},
        {"C:\\a\\.\\b\\..\\f.qvd", "\\??\\C:\\a\\f.qvd"},
        {"C:\\..\\..\\f", "\\??\\C:\\f"},
        {"C:\\dir\\", "\\??\\C:\\dir\\"},
        {"\\\\.\\X:", "\\??\\X:"},
        {"\\\\?\\X:", "\\??\\X:"},
        {"\\\\.\\Korvdrv", "\\??\\Korvdrv"},
        {"\\\\.\\xyz42", "\\??\\xyz42"},
        {"\\\\?\\C:\\keep\\.\\as\\is", "\\??\\C:\\keep\\.\\as\\is"},
        {"\\\\server\\share\\f", "\\??\\UNC\\server\\share\\f"},
        {"f.qvd", "\\??\\D:\\work\\f.qvd"},
        {"..\\f.qvd", "\\??\\D:\\f.qvd"},
        {"\\top\\f.qvd", "\\??\\D:\\top\\f.qvd"},
        {"D:f.qvd", "\\??\\D:\\work\\f.qvd"},
        {"E:f.qvd", "\\??\\E:\\f.qvd"},
        {"C:\\x\\NUL", "\\??\\NUL"},
        {"C:\\dir\\nul.txt", "\\??\\nul"},
        {"com9", "\\??\\com9"},
        {"D:Lpt1 .log", "\\??\\Lpt1"},
        {"C:\\COM10", "\\??\\C:\\COM10"},
        {"C:\\nulx", "\\??\\C:\\nulx"},
        {"\\\\server\\share\\nul", "\\??\\UNC\\server\\share\\nul"},
        {"C:\\trail.", "\\??\\C:\\trail"},
        {"C:\\trail. . ", "\\??\\C:\\trail"},
        {"C:\\dir.\\f", "\\??\\C:\\dir.\\f"},
        {"\\\\?\\C:\\trail.", "\\??\\C:\\trail."},
        {"\\\\?\\C:\\nul", "\\??\\C:\\nul"},
    };
    for (const Case &c : cases) {
        auto nt = win32::nt_path_of(c.path, "D:\\work");
        ASSERT_TRUE(nt.ok()) << c.path;
        EXPECT_EQ(host::utf8_of(nt.value()), c.nt) << c.path;
    }
}

TEST(DosPath, AnEmptyPathIsNoPath)
{
    auto nt = win32::nt_path_of("", "C:\\");
    // The error is read only once the result is known to be a failure.
    ASSERT_FALSE(nt.ok());
    EXPECT_EQ(nt.error(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(DosPath, SearchPathsSplitIntoFolderAndPattern)
{
    struct Case {
        const char *path;
        const char *folder;
        const char *pattern;
    };
    const Case cases[] = {
        {"C:\\dir\\*.qvd", "C:\\dir", "*.qvd"},
        {"C:\\*", "C:\\", "*"},
        {"C:\\dir\\", "C:\\dir", ""},
        {"*.sys", "", "*.sys"},
        {"D:*.sys", "D:", "*.sys"},
        {"\\*.sys", "\\", "*.sys"},
        {"C:\\trail. ", "C:\\", "trail"},
        {"C:\\dir\\*.", "C:\\dir", "*."},
        {"\\\\?\\C:\\dir\\dot.", "\\\\?\\C:\\dir", "dot."},
    };
    for (const Case &c : cases) {
        std::string folder, pattern;
        win32::split_search_path(c.path, folder, pattern);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(pattern, c.pattern) << c.path;
    }
}

} // namespace
