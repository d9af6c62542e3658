/*
 * Runs small scripts through the whole compiler and checks what comes out: the texts by id, the
 * list of resources with their types, names, lines and languages, and the place and message of
 * each failure. Files that a script includes or embeds are written by the test before it compiles.
 * The last test needs no script; it checks how bytes are quoted as a C++ literal.
 */
#include "ScriptFixture.h"
#include "rc/CppEmitter.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Each entry becomes one line of a single table, so a text that ended too late would also upset
// the entries after it.
TEST_F(CompileScript, DecodesTheTextsOfAStringTable)
{
    struct Case {
        // The line as the script has it. Raw literals let backslashes and doubled quotes reach the
        // compiler undecoded.
        const char *entry;
        const char *text;
    };
    // An octal escape takes at most three digits: \0611 is the character 061, which is '1',
    // followed by a plain '1'. Doubled quotes give one quote, adjacent literals join, and comment
    // marks inside a string are text.
    const Case cases[] = {
        {R"(1 "plain")", "plain"},
        {R"(2 "a\nb\tc")", "a\nb\tc"},
        {R"(3 "say ""hi"" twice""")", "say \"hi\" twice\""},
        {R"(4 "%s\nERROR:%u")", "%s\nERROR:%u"},
        {R"(5, "after a comma")", "after a comma"},
        {R"(6 "con" "cat")", "concat"},
        {R"(7 "\\Device\\Harddisk%d\\Partition%d")", "\\Device\\Harddisk%d\\Partition%d"},
        {R"(8 "\101\x42\0611")", "AB11"},
        {R"(9 "// no comment /* here */")", "// no comment /* here */"},
        {R"(10 L"wide")", "wide"},
        {"11 \"Gr\xC3\xBC\xC3\x9F\"", "Gr\xC3\xBC\xC3\x9F"},
        {R"(12 "ends in a blank ")", "ends in a blank "},
        {R"(13 "")", ""},
        {R"(0x10 "hex id")", "hex id"},
    };
    std::string script = "STRINGTABLE\nBEGIN\n";
    for (const Case &c : cases)
        script += std::string{"    "} + c.entry + "\n";
    script += "END\n";
    auto strings = strings_of(script);
    // Must come before the lookups: indexing the map with a missing id would insert an empty text,
    // which would pass for entry 13.
    ASSERT_EQ(strings.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Ids follow the position from 1, except in the last entry, whose 0x10 is 16.
        unsigned id = i + 1 == std::size(cases) ? 16 : static_cast<unsigned>(i + 1);
        EXPECT_EQ(strings[id], cases[i].text) << cases[i].entry;
    }
}

TEST_F(CompileScript, TakesIdsFromAnIncludedHeaderAndItsConditionals)
{
    // The macro guard has to make the second include harmless. LONG_ONE runs over a backslash at
    // the end of its line, and IDS_AFTER_COMMENT is defined on the line where a block comment
    // closes, which must still count as a directive.
    write("resource.h", "#ifndef RESOURCE_H\n#define RESOURCE_H\n"
                        "#define IDS_BASE 100\n"
                        "#define IDS_NEXT (IDS_BASE + 1)  // one after\n"
                        "#define LONG_ONE \\\n    150\n"
                        "/* a block comment\n   over lines */ #define IDS_AFTER_COMMENT 160\n"
                        "#endif\n");
    write("include/shared.h", "#pragma once\n#define IDS_SHARED 200\n");
    // Conditionals are also tried inside the table. LEVEL is 2, so LEVEL > 2 fails and the #elif
    // branch supplies 300; the unknown name beside it must not be an error there. IDS_BASE + 2
    // shows that an id may be an expression, here 102.
    auto strings = strings_of("#include \"resource.h\"\n#include \"resource.h\"\n#include <shared.h>\n"
                              "#include \"shared.h\"\n#pragma code_page(65001)\n"
                              "#define LEVEL 2\n"
                              "STRINGTABLE DISCARDABLE\n"
                              "BEGIN\n"
                              "    IDS_BASE \"base\"\n"
                              "    IDS_NEXT \"next\"\n"
                              "    LONG_ONE, \"continued define\"\n"
                              "    IDS_SHARED \"angle include\"\n"
                              "#ifdef IDS_BASE\n"
                              "    IDS_BASE + 2 \"ifdef\"\n"
                              "#else\n"
                              "    IDS_BASE + 2 \"else\"\n"
                              "#endif\n"
                              "#if defined(LEVEL) && LEVEL > 2\n"
                              "    300 \"too high\"\n"
                              "#elif LEVEL == 2 || UNKNOWN\n"
                              "    300 \"elif\"\n"
                              "#else\n"
                              "    300 \"else\"\n"
                              "#endif\n"
                              "#ifndef IDS_AFTER_COMMENT\n"
                              "    301 \"comment hid a define\"\n"
                              "#endif\n"
                              "END\n");
    std::map<unsigned, std::string> expected{{100, "base"},         {101, "next"},
                                             {150, "continued define"}, {200, "angle include"},
                                             {102, "ifdef"},        {300, "elif"}};
    // The whole map is compared, so an entry that should have been skipped, such as 301, fails the
    // test as surely as a missing one.
    EXPECT_EQ(strings, expected);
}

TEST_F(CompileScript, CompilesEveryResourceBesideItsStrings)
{
    // An icon directory of one 1-byte image.
    write("res/Korvana.ico", std::string("\0\0\1\0\1\0" "\x10\x10\0\0\1\0\x20\0" "\1\0\0\0" "\x16\0\0\0" "X", 23));
    // IDD_ABOUT has a define and becomes the number 100, while IDR_MAINFRAME has none and stays a
    // name. The string table comes last to show that the resources before it were read exactly to
    // their ends.
    auto compiled = compile("#define IDD_ABOUT 100\n"
                            "LANGUAGE 9, 1\n"
                            "IDR_MAINFRAME ICON DISCARDABLE \"res\\\\Korvana.ico\"\n"
                            "IDD_ABOUT DIALOGEX 0, 0, 235, 55\n"
                            "STYLE DS_MODALFRAME | WS_POPUP\n"
                            "CAPTION \"About\"\n"
                            "FONT 8, \"MS Sans Serif\"\n"
                            "BEGIN\n"
                            "    LTEXT \"Version 1.0\",-1,40,10,119,8\n"
                            "END\n"
                            "IDR_MAINFRAME MENU\n"
                            "BEGIN\n"
                            "    POPUP \"&File\"\n"
                            "    BEGIN\n"
                            "        MENUITEM \"E&xit\", 57665\n"
                            "    END\n"
                            "END\n"
                            "1 VERSIONINFO\n FILEVERSION 1,0,0,1\n"
                            "BEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n VALUE \"x\", \"y\"\n END\nEND\n"
                            "STRINGTABLE\n{\n    1 \"still here\"\n}\n");
    ASSERT_TRUE(compiled.ok()) << rc::describe(compiled.error());
    // Strings are kept apart from the resource list, so the table adds nothing to the resources
    // checked below.
    ASSERT_EQ(compiled.value().strings.size(), 1u);
    EXPECT_EQ(compiled.value().strings.at(1).text, "still here");
    const auto &resources = compiled.value().resources;
    struct Expected {
        rc::ResourceName type;
        rc::ResourceName name;
        int line;
    };
    const Expected expected[] = {
        {rc::ResourceName::of(3), rc::ResourceName::of(1), 3},
        {rc::ResourceName::of(14), rc::ResourceName::named("IDR_MAINFRAME"), 3},
        {rc::ResourceName::of(5), rc::ResourceName::of(100), 4},
        {rc::ResourceName::of(4), rc::ResourceName::named("IDR_MAINFRAME"), 11},
        {rc::ResourceName::of(16), rc::ResourceName::of(1), 18},
    };
    // Stops the test on a wrong count, as the loop indexes both lists.
    ASSERT_EQ(resources.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(resources[i].type, expected[i].type) << i;
        EXPECT_EQ(resources[i].name, expected[i].name) << i;
        EXPECT_EQ(resources[i].place.line, expected[i].line) << i;
        // LANGUAGE 9, 1 packs the sub-language above ten bits of language: 1 * 1024 + 9 = 0x409.
        EXPECT_EQ(resources[i].language, 0x409u) << i;
    }
    // The directory says one byte at offset 0x16, which is 22, right after the 6-byte header and
    // one 16-byte entry.
    EXPECT_EQ(resources[0].bytes, "X");
}

TEST_F(CompileScript, RejectsAMalformedScriptAtTheLineOfTheFault)
{
    // Each case gives the script, the line of the fault and a part of the message. A block or #if
    // left open is reported where it began, not where the input ends. An id without its text is
    // reported on its own line, although the next token stands further down. 65536 is the first id
    // out of range.
    const RejectedScript cases[] = {
        {"STRINGTABLE\nBEGIN\n 1 \"open\nEND\n", 3, "closing quote"},
        {"// start\nSTRINGTABLE\nBEGIN\n 1 \"a\"\n", 2, "STRINGTABLE without END"},
        {"STRINGTABLE\n 1 \"a\"\nEND\n", 2, "needs BEGIN"},
        {"STRINGTABLE\nBEGIN\n IDS_NOWHERE \"a\"\nEND\n", 3, "undefined symbol 'IDS_NOWHERE'"},
        {"STRINGTABLE\nBEGIN\n 7 \"a\"\n 7 \"b\"\nEND\n", 4, "given twice (first at line 3)"},
        {"STRINGTABLE\nBEGIN\n 65536 \"a\"\nEND\n", 3, "outside 0..65535"},
        {"STRINGTABLE\nBEGIN\n 1\n 2 \"b\"\nEND\n", 3, "without its text"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\"\n 2\nEND\n", 4, "without its text"},
        {"STRINGTABLE\nBEGIN\n \"no id\"\nEND\n", 3, "string without an id"},
        {"STRINGTABLE\nBEGIN\n 1 \"bad \\q escape\"\nEND\n", 3, "unknown escape"},
        {"STRINGTABLE\nBEGIN\n 1 + \"a\"\nEND\n", 3, "ends too early"},
        {"\n#endif\n", 2, "#endif without #if"},
        {"#ifdef X\n\n", 1, "#if without #endif"},
        {"#if 1\n#else\n#else\n#endif\n", 3, "after #else"},
        {"#iff X\n", 1, "unknown directive '#iff'"},
        {"\n\n#include \"missing.h\"\n", 3, "cannot find included file 'missing.h'"},
        {"#define MAKE(x) x\n", 1, "function-like macro"},
        {"#error stop here\n", 1, "#error stop here"},
        {"END\n", 1, "unexpected 'END'"},
        {"IDD_X DIALOG 0, 0, 10, 10\nBEGIN\n", 1, "DIALOG without END"},
        {"IDD_X\n", 1, "without a type"},
        {"#if 1 / 0\n#endif\n", 1, "division by zero"},
    };
    expect_rejected(cases);
}

TEST_F(CompileScript, ReportsAFaultInAnIncludedFileAtItsOwnLine)
{
    write("resource.h", "#define A 1\n#define B \"open\n");
    auto compiled = compile("#include \"resource.h\"\n");
    // The error is read below, so a script that compiled has to stop the test here.
    ASSERT_FALSE(compiled.ok());
    EXPECT_EQ(fs::path(compiled.error().place.file).filename(), "resource.h");
    EXPECT_EQ(compiled.error().place.line, 2);
    // Compared from the file name on, since the directory before it depends on where the test
    // runs.
    EXPECT_EQ(rc::describe(compiled.error()).substr(rc::describe(compiled.error()).find("resource.h")),
              "resource.h:2: error: string without its closing quote");
}

TEST(CppLiteral, KeepsEveryByteExactly)
{
    EXPECT_EQ(rc::cpp_literal("plain text"), "\"plain text\"");
    // Quotes and backslashes gain a backslash; the raw literal shows the result as it would stand
    // in source.
    EXPECT_EQ(rc::cpp_literal("\"q\" \\ back"), R"("\"q\" \\ back")");
    // An escape followed by a digit must not swallow it.
    EXPECT_EQ(rc::cpp_literal("\n1\x01" "7"), R"("\0121\0017")");
    // Bytes outside ASCII become three-digit octal escapes: 0xC3 is 303 and 0xBC is 274.
    EXPECT_EQ(rc::cpp_literal("\xC3\xBC"), R"("\303\274")");
    // The explicit length keeps the zero byte, at which a plain C string would end.
    EXPECT_EQ(rc::cpp_literal(std::string_view{"a\0b", 3}), R"("a\000b")");
}

} // namespace
