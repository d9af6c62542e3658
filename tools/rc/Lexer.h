// Splits one line of a resource script, comments already removed, into tokens.
#pragma once

#include "rc/Token.h"
#include "base/Result.h"

#include <string_view>
#include <vector>

namespace rc {

platform::Result<std::vector<Token>, Diagnostic> lex_line(std::string_view line, const SourcePlace &place);

// Block comments may span lines, so the caller carries whether one is open from line to line.
// Comment markers inside string literals are text.
std::string strip_comments(std::string_view line, bool &in_block_comment);

} // namespace rc
