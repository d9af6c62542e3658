/*
 * Tables of command lines check how split_windows_arguments treats blanks, quotes and backslashes,
 * and a second test checks that what windows_command_line writes splits back to the same
 * arguments.
 */
#include "host/common/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using host::split_windows_arguments;
using Arguments = std::vector<std::string>;

TEST(CommandLine, ArgumentsSplitAsTheRuntimeSplitsThem)
{
    struct Case {
        const char *text;
        Arguments arguments;
    };
    // Backslashes are literal unless a quote follows them. In the case of three before a quote,
    // the first two make one backslash and the third makes the quote plain text.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"/unloadremovable", {"/unloadremovable"}},
        {"  a \t b  ", {"a", "b"}},
        {"\"C:\\My Files\\x.qvd\" /q", {"C:\\My Files\\x.qvd", "/q"}},
        {"\"\"", {""}},
        {"a\"b c\"d", {"ab cd"}},
        {"C:\\dir\\ x", {"C:\\dir\\", "x"}},
        {"\"C:\\dir\\\\\" x", {"C:\\dir\\", "x"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"unclosed quote", {"unclosed quote"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(split_windows_arguments(c.text), c.arguments) << c.text;
}

TEST(CommandLine, WrittenArgumentsSplitBackTheSame)
{
    const Arguments arguments{"plain", "with blank", "", "quote\"inside", "tab\there"};
    std::string line = host::windows_command_line("C:\\Program.exe", arguments);
    // The program's path has no blank, so the first blank in the line ends it and the tail starts
    // at "plain".
    std::string tail = line.substr(line.find(' ') + 1);
    EXPECT_EQ(split_windows_arguments(tail), arguments) << line;
}

} // namespace
