// Each statement kind against the documented layout of its resource, written out byte by byte.
#include "ScriptFixture.h"

#include <gtest/gtest.h>

namespace {

// Adds to the script fixture a way to get at the bytes of a script that yields exactly one
// resource.
class ResourceLayout : public CompileScript {
protected:
    // Returns a marker text instead of bytes when there is not exactly one resource, so the
    // caller's comparison fails rather than reading an element that is not there. It uses EXPECT
    // because ASSERT needs a function returning void.
    std::string only_resource(const std::string &script, unsigned type)
    {
        auto compiled = compile(script);
        EXPECT_TRUE(compiled.ok()) << (compiled.ok() ? "" : rc::describe(compiled.error()));
        if (!compiled || compiled.value().resources.size() != 1)
            return "(not one resource)";
        EXPECT_EQ(compiled.value().resources[0].type, rc::ResourceName::of(type)) << script;
        // Returned by value, as the compiled script ends with this call.
        return compiled.value().resources[0].bytes;
    }
};

// Compares complete resources, so padding, lengths and terminators are checked along with the
// values. In the dialogs, CAPTION and FONT add their bits to the default style: 0x80880000 becomes
// 0x80C80040. A STYLE statement replaces the default, but the font bit is still added, giving
// 0x40000040 for WS_CHILD. Creation data is counted in bytes, and its string stays narrow without
// a terminator: 0x1234, "ab" makes 4.
TEST_F(ResourceLayout, EachStatementGivesItsDocumentedBytes)
{
    struct Case {
        const char *what;
        // The number of the resource type, for example 5 for a dialog and 16 for version
        // information.
        unsigned type;
        const char *script;
        // Bytes in hex, with spaces only for reading. Quoted text stands for UTF-16 units, so 'ab'
        // is four bytes; its terminator is written out separately.
        const char *bytes;
    };
    // In the accelerators, VIRTKEY, NOINVERT and SHIFT make 1 + 2 + 4 = 07, "^C" is character 3,
    // and the last entry carries 80. In the menu, CHECKED GRAYED is 8 + 1 = 09, and the last item
    // B has C2: 80 for the end, 40 for the break, 02 for inactive. In the version text, "K" takes
    // 12 bytes with padding plus 6 for the value, which is 0x12; its block adds 12 more for 0x1E,
    // and the root 92 more for 0x7A.
    const Case cases[] = {
        {"accelerators: ASCII, control character, virtual keys, the last marked", 9,
         "1 ACCELERATORS\nBEGIN\n \"^C\", 100\n VK_F1, 101, VIRTKEY, CONTROL\n \"a\", 102, ALT\n"
         " \"b\", 103, VIRTKEY, SHIFT, NOINVERT\n 66, 104, ASCII\nEND\n",
         "00 00 03 00 64 00 00 00  09 00 70 00 65 00 00 00  10 00 61 00 66 00 00 00"
         "07 00 42 00 67 00 00 00  80 00 42 00 68 00 00 00"},
        {"toolbar: version, size, count, ids with 0 for a separator", 241,
         "1 TOOLBAR 16, 15\nBEGIN\n BUTTON 100\n SEPARATOR\n BUTTON 101\nEND\n",
         "01 00 10 00 0F 00 03 00 64 00 00 00 65 00"},
        {"menu: header, popup without id, options, separator, MF_END on each last item", 4,
         "1 MENU\nBEGIN\n POPUP \"&F\"\n BEGIN\n  MENUITEM \"&O\", 10, CHECKED GRAYED\n  MENUITEM SEPARATOR\n"
         "  MENUITEM \"X\", 11, HELP\n END\n MENUITEM \"A\", 12, MENUBARBREAK\n MENUITEM \"B\", 13, MENUBREAK, INACTIVE\nEND\n",
         "00 00 00 00  10 00 '&F' 00 00  09 00 0A 00 '&O' 00 00  00 00 00 00 00 00  80 40 0B 00 'X' 00 00"
         "20 00 0C 00 'A' 00 00  C2 00 0D 00 'B' 00 00"},
        {"extended menu: DWORD-aligned items, popup help id, separator type", 4,
         "1 MENUEX\nBEGIN\n POPUP \"F\", 200, 0, 0, 77\n BEGIN\n  MENUITEM \"O\", 201, 0, 3\n  MENUITEM SEPARATOR\n END\nEND\n",
         "01 00 04 00 00 00 00 00"
         "00 00 00 00 00 00 00 00 C8 00 00 00 81 00 'F' 00 00 00 00 4D 00 00 00"
         "00 00 00 00 03 00 00 00 C9 00 00 00 00 00 'O' 00 00 00 00"
         "00 08 00 00 00 00 00 00 00 00 00 00 80 00 00 00"},
        {"dialog: default style with caption and font bits, a push button by atom", 5,
         "1 DIALOG 1, 2, 30, 40\nCAPTION \"T\"\nFONT 8, \"F\"\nBEGIN\n PUSHBUTTON \"B\", 5, 3, 4, 20, 10\nEND\n",
         "40 00 C8 80 00 00 00 00 01 00 01 00 02 00 1E 00 28 00 00 00 00 00 'T' 00 00 08 00 'F' 00 00"
         "00 00 01 50 00 00 00 00 03 00 04 00 14 00 0A 00 05 00 FF FF 80 00 'B' 00 00 00 00"},
        {"extended dialog item with creation data: its size, then its words and bytes", 5,
         "3 DIALOGEX 0, 0, 9, 9\nBEGIN\n CONTROL \"\", 4, \"X\", 0, 0, 0, 1, 1\n BEGIN\n  0x1234, \"ab\"\n END\nEND\n",
         "01 00 FF FF 00 00 00 00 00 00 00 00 00 00 88 80 01 00 00 00 00 00 09 00 09 00 00 00 00 00 00 00"
         "00 00 00 00 00 00 00 00 00 00 00 50 00 00 00 00 01 00 01 00 04 00 00 00 'X' 00 00 00 00"
         "04 00 34 12 61 62"},
        {"extended dialog: help ids, font weight, menu and class, NOT in a style, a named class", 5,
         "2 DIALOGEX 0, 0, 50, 60, 9\nSTYLE WS_CHILD\nEXSTYLE WS_EX_TOOLWINDOW\nFONT 9, \"G\", 700, 1, 0\n"
         "MENU 3\nCLASS \"K\"\nBEGIN\n CONTROL \"c\", -1, \"SysLink\", WS_TABSTOP | NOT WS_VISIBLE, 1, 2, 3, 4,\n"
         "   WS_EX_CLIENTEDGE, 8\nEND\n",
         "01 00 FF FF 09 00 00 00 80 00 00 00 40 00 00 40 01 00 00 00 00 00 32 00 3C 00 FF FF 03 00 'K' 00 00"
         "00 00 09 00 BC 02 01 00 'G' 00 00 00 00"
         "08 00 00 00 00 02 00 00 00 00 01 40 01 00 02 00 03 00 04 00 FF FF FF FF 'SysLink' 00 00 'c' 00 00 00 00"},
        {"version information: fixed info, a block with a binary value, lengths over children", 16,
         "1 VERSIONINFO\n FILEVERSION 1,2,3,4\n PRODUCTVERSION 5,6\n FILEFLAGSMASK 0x3FL\n FILEOS VOS_NT_WINDOWS32\n"
         " FILETYPE VFT_APP\nBEGIN\n BLOCK \"VarFileInfo\"\n BEGIN\n  VALUE \"Translation\", 0x409, 1200\n END\nEND\n",
         "A0 00 34 00 00 00 'VS_VERSION_INFO' 00 00 00 00"
         "BD 04 EF FE 00 00 01 00 02 00 01 00 04 00 03 00 06 00 05 00 00 00 00 00 3F 00 00 00 00 00 00 00"
         "04 00 04 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
         "44 00 00 00 01 00 'VarFileInfo' 00 00 00 00"
         "24 00 04 00 00 00 'Translation' 00 00 00 00 09 04 B0 04"},
        {"version text value: its length counts UTF-16 units with the terminator", 16,
         "1 VERSIONINFO\nBEGIN\n BLOCK \"S\"\n BEGIN\n  VALUE \"K\", \"ab\"\n END\nEND\n",
         "7A 00 34 00 00 00 'VS_VERSION_INFO' 00 00 00 00"
         "BD 04 EF FE 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
         "1E 00 00 00 01 00 'S' 00 00 00 00  12 00 03 00 01 00 'K' 00 00 00 00 'ab' 00 00"},
    };
    // Both sides go through dump, so a mismatch prints as readable text, labelled with the case.
    for (const Case &c : cases)
        EXPECT_EQ(dump(only_resource(c.script, c.type)), dump(hex(c.bytes))) << c.what;
}

// Wraps each control statement in a minimal dialog and checks just two fields of its item, the
// style and the class.
TEST_F(ResourceLayout, ShorthandsGetTheirClassesAndDefaultStyles)
{
    // WS_CHILD | WS_VISIBLE on each, then what the statement adds.
    struct Case {
        const char *statement;
        // Little-endian, so 00 00 02 50 is 0x50020000: child, visible and WS_GROUP.
        const char *style;
        // Low byte of the predefined class: 80 button, 81 edit, 82 static, 83 list box, 84 scroll
        // bar, 85 combo box.
        const char *atom;
    };
    // A combo box is simple (1) only while the script names no other type: CBS_DROPDOWN gives 2
    // and not 3, yet WS_VSCROLL alone keeps the 1. NOT takes bits out of the defaults: EDITTEXT
    // starts at 0x50810000, loses WS_BORDER and gains ES_PASSWORD, which gives 0x50010020. An
    // automatic radio button gets no tab stop, unlike the plain one.
    const Case cases[] = {
        {"LTEXT \"t\", 1, 0, 0, 1, 1", "00 00 02 50", "82"},
        {"RTEXT \"t\", 1, 0, 0, 1, 1", "02 00 02 50", "82"},
        {"CTEXT \"t\", 1, 0, 0, 1, 1", "01 00 02 50", "82"},
        {"PUSHBUTTON \"t\", 1, 0, 0, 1, 1", "00 00 01 50", "80"},
        {"DEFPUSHBUTTON \"t\", 1, 0, 0, 1, 1", "01 00 01 50", "80"},
        {"CHECKBOX \"t\", 1, 0, 0, 1, 1", "02 00 01 50", "80"},
        {"AUTOCHECKBOX \"t\", 1, 0, 0, 1, 1", "03 00 01 50", "80"},
        {"RADIOBUTTON \"t\", 1, 0, 0, 1, 1", "04 00 01 50", "80"},
        {"AUTORADIOBUTTON \"t\", 1, 0, 0, 1, 1", "09 00 00 50", "80"},
        {"STATE3 \"t\", 1, 0, 0, 1, 1", "05 00 01 50", "80"},
        {"AUTO3STATE \"t\", 1, 0, 0, 1, 1", "06 00 01 50", "80"},
        {"GROUPBOX \"t\", 1, 0, 0, 1, 1", "07 00 00 50", "80"},
        {"EDITTEXT 1, 0, 0, 1, 1", "00 00 81 50", "81"},
        {"COMBOBOX 1, 0, 0, 1, 1", "01 00 01 50", "85"},
        {"COMBOBOX 1, 0, 0, 1, 1, CBS_DROPDOWN", "02 00 01 50", "85"},
        {"COMBOBOX 1, 0, 0, 1, 1, CBS_DROPDOWNLIST | WS_VSCROLL", "03 00 21 50", "85"},
        {"COMBOBOX 1, 0, 0, 1, 1, WS_VSCROLL", "01 00 21 50", "85"},
        {"LISTBOX 1, 0, 0, 1, 1", "01 00 80 50", "83"},
        {"SCROLLBAR 1, 0, 0, 1, 1", "00 00 00 50", "84"},
        {"ICON 7, 1, 0, 0", "03 00 00 50", "82"},
        {"EDITTEXT 1, 0, 0, 1, 1, ES_PASSWORD | NOT WS_BORDER", "20 00 01 50", "81"},
        {"PUSHBUTTON \"t\", 1, 0, 0, 1, 1, NOT WS_TABSTOP | WS_DISABLED", "00 00 00 58", "80"},
        {"CONTROL \"t\", 1, \"Button\", BS_AUTOCHECKBOX, 0, 0, 1, 1", "03 00 00 50", "80"},
        {"CONTROL \"t\", 1, EDIT, 0, 0, 0, 1, 1", "00 00 00 50", "81"},
    };
    // The item's style, extended style, four coordinates and id take 4 + 4 + 8 + 2 = 18 bytes,
    // which puts the class at 24 + 18 = 42.
    for (const Case &c : cases) {
        std::string bytes =
            only_resource(std::string{"1 DIALOG 0, 0, 9, 9\nBEGIN\n "} + c.statement + "\nEND\n", 5);
        // A classic template with no caption and no font: 24 bytes, the item at 24 and its class at 42.
        ASSERT_GE(bytes.size(), 46u) << c.statement;
        EXPECT_EQ(dump(bytes.substr(24, 4)), dump(hex(c.style))) << c.statement;
        // FF FF announces a class given by number instead of by name.
        EXPECT_EQ(dump(bytes.substr(42, 4)), dump(hex(std::string{"FF FF "} + c.atom + " 00"))) << c.statement;
    }
}

TEST_F(ResourceLayout, BitmapsLoseTheirFileHeaderAndIconsSplitIntoImagesAndAGroup)
{
    // The file header is 14 bytes, "BM" and twelve more; the resource starts after it.
    write("res/Tool.bmp", "BM" + std::string(12, '\x01') + "DIB");
    // Two images of 2 and 1 bytes after a directory of 6 + 2 * 16 bytes.
    write("art/Two.ico", hex("00 00 01 00 02 00"
                             "10 10 00 00 01 00 20 00 02 00 00 00 26 00 00 00"
                             "20 20 00 00 01 00 08 00 01 00 00 00 28 00 00 00"
                             "41 42 43"));
    // AVI has no number of its own, so the word becomes the type's name and the file goes in
    // unchanged.
    write("Clip.avi", "RIFF....AVI ");
    auto compiled = compile("1 BITMAP \"res\\\\Tool.bmp\"\n"
                            "2 ICON \"art/Two.ico\"\n"
                            "3 ICON \"art/Two.ico\"\n"
                            "4 AVI \"Clip.avi\"\n");
    ASSERT_TRUE(compiled.ok()) << rc::describe(compiled.error());
    const auto &resources = compiled.value().resources;
    // One bitmap, two icons of two images and a group each, and the AVI: 1 + 3 + 3 + 1. The
    // indexes below rely on this order.
    ASSERT_EQ(resources.size(), 8u);
    EXPECT_EQ(resources[0].bytes, "DIB");
    EXPECT_EQ(resources[1].type, rc::ResourceName::of(3));
    EXPECT_EQ(resources[1].name, rc::ResourceName::of(1));
    EXPECT_EQ(resources[1].bytes, "AB");
    EXPECT_EQ(resources[2].bytes, "C");
    EXPECT_EQ(resources[3].type, rc::ResourceName::of(14));
    // In a group, each entry ends in the 16-bit id of its image, here 1 and 2, where the file has
    // a 32-bit offset. An entry is therefore 14 bytes, not 16.
    EXPECT_EQ(dump(resources[3].bytes), dump(hex("00 00 01 00 02 00"
                                                 "10 10 00 00 01 00 20 00 02 00 00 00 01 00"
                                                 "20 20 00 00 01 00 08 00 01 00 00 00 02 00")));
    // The second icon's images take the next ids of the module.
    EXPECT_EQ(resources[4].name, rc::ResourceName::of(3));
    // Images 3 and 4 sit at indexes 4 and 5, so the second group follows at 6.
    EXPECT_EQ(resources[6].type, rc::ResourceName::of(14));
    EXPECT_EQ(resources[7].type, rc::ResourceName::named("AVI"));
    EXPECT_EQ(resources[7].bytes, "RIFF....AVI ");
}

// The scripts put whole statements on one line, which also shows that BEGIN and END close a value
// without a line break.
TEST_F(ResourceLayout, LanguageStatementsApplyToWhatFollowsAndToOneResource)
{
    auto compiled = compile("1 TOOLBAR 1, 1 BEGIN BUTTON 1 END\n"
                            "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN\n"
                            "2 TOOLBAR 1, 1 BEGIN BUTTON 1 END\n"
                            "3 MENU LANGUAGE 9, 2 BEGIN MENUITEM \"x\", 1 END\n"
                            "4 TOOLBAR 1, 1 BEGIN BUTTON 1 END\n");
    ASSERT_TRUE(compiled.ok()) << rc::describe(compiled.error());
    const auto &resources = compiled.value().resources;
    ASSERT_EQ(resources.size(), 4u);
    // No LANGUAGE statement has been read yet, so the language is neutral.
    EXPECT_EQ(resources[0].language, 0u);
    EXPECT_EQ(resources[1].language, 0x407u);
    // The menu's own LANGUAGE 9, 2 gives 2 * 1024 + 9 = 0x809.
    EXPECT_EQ(resources[2].language, 0x809u);
    // Back to German: the language inside the menu statement must not outlive it.
    EXPECT_EQ(resources[3].language, 0x407u);
}

TEST_F(ResourceLayout, RejectsMalformedResourcesAtTheirLine)
{
    const RejectedScript cases[] = {
        {"1 DIALOG 0, 0, 10\nBEGIN\nEND\n", 1, "missing ',' before the dialog's height"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n BOGUS 1, 2\nEND\n", 3, "unknown control 'BOGUS'"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a\", 1, 0, 0, 5, 5, WS_NOWHERE\nEND\n", 3, "undefined symbol 'WS_NOWHERE'"},
        {"1 DIALOG 0, 0, 10, 10\nSTYLE WS_CHILD |\nBEGIN\nEND\n", 2, "style ends in '|'"},
        {"1 DIALOG 0, 0, 10, 99999\nBEGIN\nEND\n", 1, "out of range"},
        {"1 MENU\nBEGIN\n MENUITEM 5, 6\nEND\n", 3, "missing menu item text"},
        {"1 MENU\nBEGIN\n POPUP \"a\"\n BEGIN\n", 3, "POPUP without END"},
        {"1 ACCELERATORS\nBEGIN\n \"ab\", 1\nEND\n", 3, "not one character"},
        {"1 ACCELERATORS\nBEGIN\n \"^C\", 1, VIRTKEY\nEND\n", 3, "cannot be a VIRTKEY"},
        {"1 ACCELERATORS\nBEGIN\n \"a\", 1, SIDEWAYS\nEND\n", 3, "unknown accelerator option"},
        {"1 TOOLBAR 16, 16\nBEGIN\n ICON 5\nEND\n", 3, "in a toolbar"},
        {"1 VERSIONINFO\n FILEWHEN 1\nBEGIN\nEND\n", 2, "unexpected 'FILEWHEN'"},
        {"1 BITMAP \"missing.bmp\"\n", 1, "cannot find resource file 'missing.bmp'"},
        {"1 WAVE\nBEGIN\nEND\n", 1, "without its file"},
        {"70000 TOOLBAR 1, 1 BEGIN END\n", 1, "outside 0..65535"},
        {"LANGUAGE 9\n", 1, "missing ',' before the sub-language"},
    };
    expect_rejected(cases);
}

// Covers files that are found but whose content does not fit the statement.
TEST_F(ResourceLayout, RejectsFilesThatAreNotWhatTheirTypeSays)
{
    write("fake.bmp", "not a bitmap at all");
    write("fake.ico", "\0\0\2\0\1\0");
    // The directory is complete with its 22 bytes, but its entry claims 255 bytes of image at
    // offset 22, where the file already ends.
    write("short.ico", hex("00 00 01 00 01 00 10 10 00 00 01 00 20 00 FF 00 00 00 16 00 00 00"));
    for (const char *script : {"1 BITMAP \"fake.bmp\"\n", "1 ICON \"fake.ico\"\n", "1 ICON \"short.ico\"\n"}) {
        auto compiled = compile(script);
        // Only the failure itself is checked, not its line or message. EXPECT lets the remaining
        // scripts run after a miss.
        EXPECT_FALSE(compiled.ok()) << script;
    }
}

} // namespace
