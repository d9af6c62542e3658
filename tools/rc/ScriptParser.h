// The statements of a resource script. String tables are compiled; every other resource
// (dialogs, menus, accelerators, toolbars, bitmaps, icons, version information) is passed
// over whole and listed, so a script that has them still builds its strings.
#pragma once

#include "rc/Token.h"
#include "base/Result.h"

#include <map>
#include <span>
#include <string>
#include <vector>

namespace rc {

struct StringEntry {
    unsigned id;
    std::string text; // bytes of the ANSI code page
    SourcePlace place;
};

struct SkippedResource {
    std::string name;
    std::string type; // upper case, as the summary shows it
    SourcePlace place;
};

struct ResourceScript {
    std::map<unsigned, StringEntry> strings;
    std::vector<SkippedResource> skipped;
};

platform::Result<ResourceScript, Diagnostic> parse_script(std::span<const Token> tokens);

} // namespace rc
