// A script in a folder of its own, with an include folder beside it, compiled as korv-rc does.
#pragma once

#include "rc/Preprocessor.h"
#include "rc/ScriptParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>

// "01 00 FF" as bytes; a run of UTF-16 text as 'text' for readability.
inline std::string hex(std::string_view text)
{
    std::string bytes;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == ' ') {
            ++at;
        } else if (text[at] == '\'') {
            // A quoted run becomes two bytes per character, low byte first, so "01 'A' FF" gives
            // 01 41 00 FF. The zero high byte is right for ASCII only.
            std::size_t end = text.find('\'', at + 1);
            for (char c : text.substr(at + 1, end - at - 1)) {
                bytes += c;
                bytes += '\0';
            }
            at = end + 1;
        } else {
            bytes += static_cast<char>(std::stoi(std::string{text.substr(at, 2)}, nullptr, 16));
            at += 2;
        }
    }
    return bytes;
}

// Bytes as spaced upper-case hex, so a mismatch is readable; each byte leaves a trailing space.
inline std::string dump(std::string_view bytes)
{
    std::string out;
    char digits[4];
    for (char c : bytes) {
        // Without the cast, a signed char such as 0xFF would widen to FFFFFFFF and overflow the
        // two digits.
        std::snprintf(digits, sizeof(digits), "%02X ", static_cast<unsigned char>(c));
        out += digits;
    }
    return out;
}

// A script that must fail, at this line of Test.rc, with a message holding this text.
struct RejectedScript {
    const char *script;
    int line;
    const char *message;
};

class CompileScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korv-rc-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real path only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The name may hold subfolders, as in "include/a.h". The temporary stream closes at the end of
    // its statement, so the text is on disk before compile() reads it.
    void write(const std::string &name, const std::string &text)
    {
        std::filesystem::create_directories((folder_ / name).parent_path());
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }

    // Replaces Test.rc on each call but leaves other files alone, so write() any included files
    // first. Errors from either stage come back in the same result type.
    platform::Result<rc::ResourceScript, rc::Diagnostic> compile(const std::string &script)
    {
        write("Test.rc", script);
        auto tokens = rc::preprocess(folder_ / "Test.rc", {folder_ / "include"});
        if (!tokens)
            return platform::fail(tokens.error());
        rc::FileFinder files{folder_, {folder_ / "include"}};
        return rc::parse_script(tokens.value().tokens, files);
    }

    std::map<unsigned, std::string> strings_of(const std::string &script)
    {
        auto compiled = compile(script);
        // EXPECT rather than ASSERT, which can't be used in a function returning a value; a failed
        // compile yields an empty map.
        EXPECT_TRUE(compiled.ok()) << (compiled.ok() ? "" : rc::describe(compiled.error()));
        std::map<unsigned, std::string> strings;
        if (compiled)
            for (const auto &[id, entry] : compiled.value().strings)
                strings[id] = entry.text;
        return strings;
    }

    void expect_rejected(std::span<const RejectedScript> cases)
    {
        for (const RejectedScript &c : cases) {
            auto compiled = compile(c.script);
            // Stops at the first script that compiles, since the checks below need an error to
            // read.
            ASSERT_FALSE(compiled.ok()) << c.script;
            EXPECT_EQ(compiled.error().place.line, c.line) << c.script;
            EXPECT_NE(compiled.error().message.find(c.message), std::string::npos)
                << c.script << " gave: " << compiled.error().message;
            // Only the last path component is compared, because the folder's name differs on each
            // run.
            EXPECT_EQ(std::filesystem::path(compiled.error().place.file).filename(), "Test.rc") << c.script;
        }
    }

    std::filesystem::path folder_;
};

