// A shell link file as lnkinfo (liblnk-utils) reads it, the way another system would.
#pragma once

#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace machine::testing {

// lnkinfo's "\tName\t\t: value" lines of the link information.
inline std::map<std::string, std::string> lnkinfo_fields(const std::filesystem::path &file)
{
    Command info = run("lnkinfo '" + file.string() + "'");
    EXPECT_EQ(info.exit_code, 0) << info.output;
    std::map<std::string, std::string> fields;
    std::istringstream lines(info.output);
    std::string line;
    while (std::getline(lines, line)) {
        size_t colon = line.find(": ");
        if (line.empty() || line[0] != '\t' || colon == std::string::npos)
            continue;
        fields[line.substr(1, line.find('\t', 1) - 1)] = line.substr(colon + 2);
    }
    return fields;
}

} // namespace machine::testing
