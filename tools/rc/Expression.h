// Integer expressions of #if lines and resource ids, over tokens whose macros are expanded.
#pragma once

#include "rc/Token.h"
#include "base/Result.h"

#include <span>

namespace rc {

enum class UnknownNames {
    are_zero,   // an #if line: a name that is no macro counts 0
    are_errors, // a resource id: a name must be defined
};

platform::Result<long long, Diagnostic> evaluate(std::span<const Token> tokens, const SourcePlace &place,
                                                 UnknownNames unknown);

} // namespace rc
