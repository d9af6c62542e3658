// A resource-only library compiled by korv-rc (resources/data/Lang.rc), loaded with LoadLibraryA
// from the program's folder in the machine, serving its strings and dialog through its handle.
#include "OnAMachine.h"
#include "win32/user32/DialogTemplate.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class ResourceLibraryTest : public OnAMachine {
protected:
    // The test program's module is C:\<program>, so its folder is the root of C:.
    void install(const std::string &name, const std::string &bytes) { machine.write_file(name, bytes); }

    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string.
    static std::string compiled_library()
    {
        std::ifstream in(KORVANA_LANGUAGE_LIBRARY, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // The result of LoadStringA is not looked at: the buffer starts zeroed, so a string that is
    // not found reads as empty text.
    static std::string text(HMODULE module, UINT id)
    {
        char buffer[128] = {};
        LoadStringA(module, id, buffer, sizeof(buffer));
        return buffer;
    }
};

TEST_F(ResourceLibraryTest, ServesItsStringsAndDialogThroughItsHandle)
{
    install("KorvLang.dll", compiled_library());
    HMODULE library = LoadLibraryA("KorvLang.dll");
    ASSERT_NE(library, nullptr) << GetLastError();
    EXPECT_EQ(text(library, 146), "Der Treiber konnte nicht geladen werden.");
    // Text comes back as UTF-8: the two escaped bytes are one letter.
    EXPECT_EQ(text(library, 147), "Laufwerk w\xC3\xA4hlen");
    EXPECT_EQ(text(library, 3), "drei");
    // Strings are stored in blocks of 16, so 3 and 4 share the block for 0 to 15, while 146 and
    // 147 lie in the one for 144 to 159.
    EXPECT_EQ(text(library, 4), "") << "an empty place in a block is no string";

    HRSRC found = FindResourceA(library, MAKEINTRESOURCE(146), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    // The view borrows the library's resource bytes, so it is used before FreeLibrary.
    std::string_view bytes{static_cast<const char *>(LockResource(LoadResource(library, found))),
                           SizeofResource(library, found)};
    auto dialog = win32::parse_dialog_template(bytes);
    ASSERT_TRUE(dialog.ok()) << dialog.error().what;
    // The literal is split because b and e are hex digits and would otherwise be read as part of
    // the escape.
    EXPECT_EQ(dialog->title, "\xC3\x9C" "ber");
    ASSERT_EQ(dialog->items.size(), 1u);
    EXPECT_EQ(dialog->items[0].id, static_cast<std::uint32_t>(IDOK));
    EXPECT_NE(FindResourceExA(library, RT_DIALOG, MAKEINTRESOURCE(146), 0x0407), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(146), RT_DIALOG), nullptr) << "not the program's own";
    ASSERT_TRUE(FreeLibrary(library));
}

TEST_F(ResourceLibraryTest, IsFoundByNameWhileLoadedAndGoneWhenFreed)
{
    install("KorvLang.dll", compiled_library());
    HMODULE first = LoadLibraryA("KorvLang");
    ASSERT_NE(first, nullptr);
    // The bare name, which gets .dll added, and the full path lead to the same module. This second
    // load raises its count to two, so two FreeLibrary calls are needed below.
    EXPECT_EQ(LoadLibraryA("C:\\KorvLang.dll"), first) << "one module, loaded twice";
    // Looking a module up by name ignores case and adds no load to the count.
    EXPECT_EQ(GetModuleHandleA("korvlang.dll"), first);
    // Cleared first, so that the error checked below must come from the call under test.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(first, "DllMain"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    ASSERT_TRUE(FreeLibrary(first));
    EXPECT_EQ(text(first, 3), "drei") << "one load is still outstanding";
    ASSERT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleA("KorvLang.dll"), nullptr);
    SetLastError(0);
    EXPECT_EQ(text(first, 3), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST_F(ResourceLibraryTest, RefusesAMissingOrBrokenFile)
{
    // One bad file and the error that loading it must give. Empty bytes mean that no file is
    // written.
    struct Case {
        const char *what;
        std::string bytes;
        DWORD error;
    };
    std::string library = compiled_library();
    const Case cases[] = {
        {"no file at all", "", ERROR_MOD_NOT_FOUND},
        {"not a resource file", std::string(64, 'x'), ERROR_BAD_EXE_FORMAT},
        {"cut inside an entry", library.substr(0, library.size() - 7), ERROR_BAD_EXE_FORMAT},
        {"without the empty first entry", library.substr(32), ERROR_BAD_EXE_FORMAT},
    };
    for (const Case &c : cases) {
        // The row without a file has to stay first, since the later rows leave a Broken.dll in the
        // folder.
        if (!c.bytes.empty())
            install("Broken.dll", c.bytes);
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA("Broken.dll"), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

} // namespace
