/*
 * Registers string tables for the program and for a library and reads them back through
 * LoadStringA. The tests cover lookup by module and id, cutting to the buffer's size, and the end
 * of a table's life, either by its registration going or by its library being freed.
 */
#include "win32/user32/StringResources.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using win32::StringResource;

constexpr StringResource program_strings[] = {
    {146, "Failed to load the driver."},
    {300, "Line one\nLine \"two\"\t%s"},
    {301, "Gr\xC3\xBC\xC3\x9F"}, // "Grüß": two-byte characters at the end
    {302, ""},
};
// Lives as long as the process, so every test can count on these strings.
const win32::StringTableRegistration program_table{"", program_strings};

// The buffer is filled with x, so a forgotten NUL would show in the returned text. The size passed
// must not exceed its 64 bytes.
std::string load(HINSTANCE module, UINT id, int size, int *length = nullptr)
{
    std::string buffer(64, 'x');
    int copied = LoadStringA(module, id, buffer.data(), size);
    if (length)
        *length = copied;
    return buffer.c_str();
}

TEST(LoadString, GivesTheProgramsTextByIdThroughItsModuleHandle)
{
    HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_NE(program, nullptr);
    int length = 0;
    EXPECT_EQ(load(program, 146, 64, &length), "Failed to load the driver.");
    EXPECT_EQ(length, 26);
    EXPECT_EQ(load(program, 300, 64), "Line one\nLine \"two\"\t%s");
    EXPECT_EQ(load(nullptr, 146, 64), "Failed to load the driver.");
}

TEST(LoadString, MissingOrEmptyStringGivesZeroAndAnEmptyBuffer)
{
    // An id that isn't there, one whose text is empty, and 146 with a higher bit set, which would
    // wrongly be found if the id were cut to 16 bits.
    for (UINT id : {145u, 302u, 0x10000u + 146u}) {
        int length = -1;
        SetLastError(0);
        EXPECT_EQ(load(nullptr, id, 64, &length), "") << id;
        EXPECT_EQ(length, 0) << id;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND)) << id;
    }
}

TEST(LoadString, TruncatesToTheBufferAndTerminates)
{
    struct Case {
        UINT id;
        int size;
        const char *text;
        int length;
    };
    // A size of 6 leaves 5 bytes for text: "Gr" and the two-byte ü make 4, and the ß needs two
    // more, so it is dropped whole.
    const Case cases[] = {
        {146, 27, "Failed to load the driver.", 26}, // exactly fits with its NUL
        {146, 26, "Failed to load the driver", 25},
        {146, 7, "Failed", 6},
        {146, 1, "", 0},
        {301, 7, "Gr\xC3\xBC\xC3\x9F", 6},
        {301, 6, "Gr\xC3\xBC", 4}, // never half a character
        {301, 4, "Gr", 2},
    };
    for (const Case &c : cases) {
        int length = -1;
        EXPECT_EQ(load(nullptr, c.id, c.size, &length), c.text) << c.id << " in " << c.size;
        EXPECT_EQ(length, c.length) << c.id << " in " << c.size;
    }
}

TEST(LoadString, BufferOfZeroCopiesNothing)
{
    // Filled beforehand, to show that with size 0 not even a NUL is written.
    char buffer[4] = {'a', 'b', 'c', '\0'};
    EXPECT_EQ(LoadStringA(nullptr, 146, buffer, 0), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(LoadStringA(nullptr, 146, nullptr, 10), 0);
}

TEST(LoadString, FindsABuiltInLibrarysOwnStringsOnlyWhileItIsLoaded)
{
    constexpr StringResource library_strings[] = {{146, "the library's own text"}};
    // The name's case differs from the one loaded below, and the table is still found.
    win32::StringTableRegistration library_table{"FMIFS.DLL", library_strings};

    HMODULE library = LoadLibraryA("fmifs.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(load(library, 146, 64), "the library's own text");
    // Id 300 exists only in the program's table, and a library's handle doesn't fall back to that.
    EXPECT_EQ(load(library, 300, 64), "");
    ASSERT_TRUE(FreeLibrary(library));
    SetLastError(0);
    // The table is still registered; it is the freed handle that no longer leads to it, hence a
    // different error from that of a missing string.
    EXPECT_EQ(load(library, 146, 64), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST(LoadString, AModulesStringsGoWithItsRegistration)
{
    {
        // Declared before its registration, so it is destroyed after it and the table never points
        // at a dead array.
        constexpr StringResource passing[] = {{999, "only for a while"}};
        win32::StringTableRegistration table{"", passing};
        EXPECT_EQ(load(nullptr, 999, 64), "only for a while");
    }
    EXPECT_EQ(load(nullptr, 999, 64), "");
}

TEST(LoadString, ProgramModuleHandleNamesTheProgramsFile)
{
    char via_handle[MAX_PATH] = {};
    char via_null[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(GetModuleHandleA(nullptr), via_handle, sizeof(via_handle)), 0u);
    ASSERT_GT(GetModuleFileNameA(nullptr, via_null, sizeof(via_null)), 0u);
    EXPECT_STREQ(via_handle, via_null);
}

} // namespace
