// The part of the C preprocessor a resource script uses: #include, object-like #define and
// #undef, the conditionals, #pragma once, #error. Its output is the script's tokens with
// every macro expanded, each token keeping the file and line it came from.
#pragma once

#include "rc/Token.h"
#include "base/Result.h"

#include <filesystem>
#include <vector>

namespace rc {

struct PreprocessedScript {
    std::vector<Token> tokens;
    std::vector<std::filesystem::path> files_read; // the script first, then what it includes
};

platform::Result<PreprocessedScript, Diagnostic> preprocess(const std::filesystem::path &script,
                                                            const std::vector<std::filesystem::path> &include_dirs);

} // namespace rc
