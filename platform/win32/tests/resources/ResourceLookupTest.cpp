// The test program's own resources, compiled from data/Lookup.rc, found as Windows finds them.
#include "win32/user32/AcceleratorTable.h"
#include "win32/user32/DialogTemplate.h"
#include "win32/user32/MenuTemplate.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A language id keeps its primary language in the low ten bits and the sublanguage above them:
// 0x0407 and 0x0807 share primary language 7 with sublanguages 1 and 2, while 0x0409 and 0x040C
// have primary languages of their own.
constexpr WORD english_us = 0x0409;
constexpr WORD german = 0x0407;
constexpr WORD swiss_german = 0x0807;
constexpr WORD french = 0x040C;

// The view points at the resource itself and copies nothing, so there is nothing to free; it holds
// as long as the module stays loaded. The null module is the test program.
std::string_view bytes_of(HRSRC resource)
{
    HGLOBAL loaded = LoadResource(nullptr, resource);
    return {static_cast<const char *>(LockResource(loaded)), SizeofResource(nullptr, resource)};
}

// A helper that returns a value cannot use ASSERT_NE, so a missing resource is recorded as a
// failure and the caller goes on with an empty view.
std::string_view find(LPCSTR name, LPCSTR type)
{
    HRSRC resource = FindResourceA(nullptr, name, type);
    EXPECT_NE(resource, nullptr);
    return resource ? bytes_of(resource) : std::string_view{};
}

// Reads a little-endian word. Going through unsigned char keeps a byte such as 0xEF from being
// sign-extended over the high byte: EF FE must give 0xFEEF. Nothing checks the range, so at + 1
// has to lie inside the view.
WORD word_at(std::string_view bytes, std::size_t at)
{
    return static_cast<WORD>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

TEST(ResourceLookup, OneNumberNamesADifferentResourceOfEachType)
{
    LPCSTR seven = MAKEINTRESOURCE(7);
    auto dialog = win32::parse_dialog_template(find(seven, RT_DIALOG));
    ASSERT_TRUE(dialog.ok());
    EXPECT_EQ(dialog->title, "Every control");
    auto menu = win32::parse_menu_template(find(seven, RT_MENU));
    ASSERT_TRUE(menu.ok());
    EXPECT_EQ(menu->items.at(0).text, "&File");
    auto accelerators = win32::parse_accelerator_table(find(seven, RT_ACCELERATOR));
    ASSERT_TRUE(accelerators.ok());
    EXPECT_EQ(accelerators->size(), 2u);
    // Version 1, 16 x 15, three buttons: 100, a separator, 101.
    std::string_view toolbar = find(seven, MAKEINTRESOURCE(241));
    // Seven words: version, width, height and count, then one command for each button. The count
    // is at byte 6 and the buttons at 8, 10 and 12, so byte 10 is the separator.
    ASSERT_EQ(toolbar.size(), 14u);
    EXPECT_EQ(word_at(toolbar, 6), 3);
    EXPECT_EQ(word_at(toolbar, 10), 0);
    // The bitmap starts at its BITMAPINFOHEADER, whose size is 40.
    std::string_view bitmap = find(seven, RT_BITMAP);
    ASSERT_EQ(bitmap.size(), 44u);
    EXPECT_EQ(word_at(bitmap, 0), 40);
    EXPECT_EQ(find(seven, "AVI").substr(0, 4), "RIFF");
    EXPECT_EQ(find(seven, "avi").size(), 12u) << "type names are compared without case";
}

TEST(ResourceLookup, AnIconGroupNamesItsImagesByTheirIds)
{
    std::string_view group = find(MAKEINTRESOURCE(7), RT_GROUP_ICON);
    // A 6-byte header with the image count at byte 4, then 14 bytes an image. An entry ends in the
    // WORD id of an RT_ICON resource, where an .ico file has a DWORD offset.
    ASSERT_EQ(group.size(), 6u + 2 * 14u);
    ASSERT_EQ(word_at(group, 4), 2);
    for (std::size_t entry = 0; entry < 2; ++entry) {
        std::size_t at = 6 + entry * 14;
        // The first entry's size is at byte 14, which is not a multiple of four, so it is put
        // together from two words and not read as a DWORD in place.
        auto size = static_cast<DWORD>(word_at(group, at + 8) | word_at(group, at + 10) << 16);
        WORD id = word_at(group, at + 12);
        HRSRC image = FindResourceA(nullptr, MAKEINTRESOURCE(id), RT_ICON);
        ASSERT_NE(image, nullptr) << id;
        EXPECT_EQ(SizeofResource(nullptr, image), size) << id;
        EXPECT_EQ(word_at(bytes_of(image), 0), 40) << "an image is a bitmap header and its bits";
        // The two images are 1 and 2 pixels wide, so the width also proves the order of the
        // entries.
        EXPECT_EQ(static_cast<unsigned char>(group[at]), entry + 1) << "the width of the image";
    }
}

TEST(ResourceLookup, NamesAreTextsOrNumbersWrittenWithAHash)
{
    auto named = win32::parse_menu_template(find("Named", RT_MENU));
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(named->items.at(0).text, "by name");
    // Names are matched without regard to case, as type names are.
    EXPECT_NE(FindResourceA(nullptr, "NAMED", RT_MENU), nullptr);
    // Equal handles mean that both spellings reach the same resource. RT_MENU is number 4, so "#4"
    // works for the type as "#7" does for the name.
    EXPECT_EQ(FindResourceA(nullptr, "#7", RT_MENU), FindResourceA(nullptr, MAKEINTRESOURCE(7), RT_MENU));
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(7), "#4"), FindResourceA(nullptr, MAKEINTRESOURCE(7), RT_MENU));
}

TEST(ResourceLookup, ALanguageFindsItsOwnThenItsPrimaryLanguage)
{
    struct Case {
        WORD language;
        const char *text;
    };
    // Swiss German has no menu of its own here and falls back to the German one by their common
    // primary language.
    const Case cases[] = {{english_us, "File"}, {german, "Datei"}, {swiss_german, "Datei"}};
    for (const Case &c : cases) {
        HRSRC resource = FindResourceExA(nullptr, RT_MENU, MAKEINTRESOURCE(8), c.language);
        ASSERT_NE(resource, nullptr) << c.language;
        auto menu = win32::parse_menu_template(bytes_of(resource));
        ASSERT_TRUE(menu.ok());
        EXPECT_EQ(menu->items.at(0).text, c.text) << c.language;
    }
    EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCE(8), RT_MENU), nullptr) << "no language asked: any will do";
    // Cleared first, so that an error left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(FindResourceExA(nullptr, RT_MENU, MAKEINTRESOURCE(8), french), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
}

TEST(ResourceLookup, AMissingResourceSaysWhatIsMissing)
{
    struct Case {
        LPCSTR name;
        LPCSTR type;
        DWORD error;
    };
    // The error tells how far the search came: the first two cases have a type that exists but no
    // such name, the last two fail at the type although 7 is a name under other types.
    const Case cases[] = {
        {MAKEINTRESOURCE(9), RT_MENU, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"NOSUCH", RT_MENU, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCE(7), RT_CURSOR, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {MAKEINTRESOURCE(7), "WAVE", ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Case &c : cases) {
        SetLastError(0);
        EXPECT_EQ(FindResourceA(nullptr, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(0x1234), MAKEINTRESOURCE(7), RT_MENU), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND)) << "a handle of no module";
    // FreeResource has nothing to free and reports success as FALSE.
    EXPECT_FALSE(FreeResource(LoadResource(nullptr, FindResourceA(nullptr, MAKEINTRESOURCE(7), RT_MENU))));
}

// A name is either a text or a number in the pointer's place, so it must be tested before it is
// read: 7 becomes "#7". Texts are copied, as the pointer is only good during the call. TRUE asks
// for the next name.
BOOL CALLBACK collect_name(HMODULE, LPCSTR, LPSTR name, LONG_PTR context)
{
    auto *names = reinterpret_cast<std::vector<std::string> *>(context);
    if (!IS_INTRESOURCE(name)) {
        names->push_back(name);
        return TRUE;
    }
    std::string numbered = "#";
    numbered += std::to_string(reinterpret_cast<ULONG_PTR>(name));
    names->push_back(numbered);
    return TRUE;
}

TEST(ResourceLookup, EnumeratesEachNameOfATypeOnce)
{
    std::vector<std::string> names;
    ASSERT_TRUE(EnumResourceNamesA(nullptr, RT_MENU, collect_name, reinterpret_cast<LONG_PTR>(&names)));
    // Menu 8 exists in more than one language but is listed once, and the menu found above as
    // "Named" comes back in capitals.
    EXPECT_EQ(names, (std::vector<std::string>{"#7", "NAMED", "#8"}));
    SetLastError(0);
    EXPECT_FALSE(EnumResourceNamesA(nullptr, RT_CURSOR, collect_name, reinterpret_cast<LONG_PTR>(&names)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(ResourceLookup, StringsOfTheScriptComeThroughLoadString)
{
    char text[64] = {};
    // The count leaves out the terminator: "seven" gives 5.
    EXPECT_EQ(LoadStringA(nullptr, 7, text, sizeof(text)), 5);
    EXPECT_STREQ(text, "seven");
    // Strings are stored in blocks of 16, so 40 lies in block 40 / 16 + 1 = 3, at place 8, and 7
    // in block 1.
    EXPECT_GT(LoadStringA(nullptr, 40, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "forty, in the block after the first");
}

TEST(ResourceLookup, VersionInformationLeadsWithItsFixedInfo)
{
    std::string_view version = find(MAKEINTRESOURCE(1), RT_VERSION);
    // The fixed info takes 52 bytes from byte 40, so 92 is the least size that makes the reads
    // below valid.
    ASSERT_GE(version.size(), 92u);
    EXPECT_EQ(word_at(version, 0), version.size());
    EXPECT_EQ(word_at(version, 2), 52);
    // VS_FIXEDFILEINFO at 40: its signature, then file version 1.2 and 0.7.
    EXPECT_EQ(word_at(version, 40), 0x04BD);
    EXPECT_EQ(word_at(version, 42), 0xFEEF);
    // Each version DWORD has its low word first: 1.2 is stored as 2 at byte 48 and 1 at byte 50.
    EXPECT_EQ(word_at(version, 48), 2);
    EXPECT_EQ(word_at(version, 50), 1);
    EXPECT_EQ(word_at(version, 52), 7);
}

} // namespace
