// The statements of a resource script: string tables, and every other resource compiled into
// the bytes Windows keeps for its type.
#pragma once

#include "rc/CompiledResource.h"
#include "rc/FileResources.h"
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
    unsigned language = 0;
};

struct ResourceScript {
    std::map<unsigned, StringEntry> strings;
    std::vector<CompiledResource> resources; // in the script's order
};

platform::Result<ResourceScript, Diagnostic> parse_script(std::span<const Token> tokens, FileFinder &files);

} // namespace rc
