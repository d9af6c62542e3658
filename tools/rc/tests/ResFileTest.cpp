// A resource library as korv-rc writes it: the .res format, entry by entry.
#include "ScriptFixture.h"
#include "rc/ResFileWriter.h"

#include <gtest/gtest.h>

namespace {

TEST_F(CompileScript, WritesAResFileOfHeadersStringBlocksAndResources)
{
    auto compiled = compile("LANGUAGE 9, 1\n"
                            "STRINGTABLE\nBEGIN\n 17 \"ab\"\nEND\n"
                            "5 TOOLBAR 1, 2\nBEGIN\n BUTTON 9\nEND\n"
                            "Named TOOLBAR 1, 2\nBEGIN\n BUTTON 9\nEND\n");
    ASSERT_TRUE(compiled.ok()) << rc::describe(compiled.error());
    std::string expected = hex(
        // The empty entry: no data, a 32-byte header naming type 0 and name 0.
        "00 00 00 00 20 00 00 00 FF FF 00 00 FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        // String block 2 (ids 16 to 31) in US English: 17 is its second string.
        "24 00 00 00 20 00 00 00 FF FF 06 00 FF FF 02 00 00 00 00 00 30 10 09 04 00 00 00 00 00 00 00 00"
        "00 00 02 00 'ab' 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        // The toolbar by number, its data padded to four bytes.
        "0A 00 00 00 20 00 00 00 FF FF F1 00 FF FF 05 00 00 00 00 00 30 10 09 04 00 00 00 00 00 00 00 00"
        "01 00 01 00 02 00 01 00 09 00 00 00"
        // The toolbar by name: the header grows by the name.
        "0A 00 00 00 28 00 00 00 FF FF F1 00 'NAMED' 00 00 00 00 00 00 30 10 09 04 00 00 00 00 00 00 00 00"
        "01 00 01 00 02 00 01 00 09 00 00 00");
    EXPECT_EQ(dump(rc::write_res_file(compiled.value())), dump(expected));
}

} // namespace
