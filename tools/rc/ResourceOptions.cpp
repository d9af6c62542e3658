/*
 * Reads the optional clauses of a resource one at a time until none comes next; a LANGUAGE among
 * them updates the caller's language id, and the others are consumed without effect.
 */
#include "rc/ResourceOptions.h"

#include <array>

namespace rc {
namespace {

constexpr std::array<std::string_view, 7> memory_flags{"DISCARDABLE", "MOVEABLE", "FIXED", "PURE",
                                                       "IMPURE",      "PRELOAD",  "LOADONCALL"};
constexpr unsigned max_language_part = 0x3FF;

} // namespace

Parsed<unsigned> read_language(StatementReader &reader)
{
    long long primary = PLATFORM_TRY(reader.number("primary language"));
    PLATFORM_TRY(reader.expect_comma("the sub-language"));
    long long sub = PLATFORM_TRY(reader.number("sub-language"));
    // The limits keep each part inside its own bits of the id, 10 for the primary and 6 for the
    // sub-language: 9 and 1 give 1 << 10 | 9, which is 0x409.
    if (primary < 0 || primary > max_language_part || sub < 0 || sub > 0x3F)
        return platform::fail(reader.error("language " + std::to_string(primary) + ", " + std::to_string(sub) +
                                           " out of range"));
    return language_id(static_cast<unsigned>(primary), static_cast<unsigned>(sub));
}

Parsed<bool> take_resource_option(StatementReader &reader, unsigned &language)
{
    for (std::string_view flag : memory_flags)
        if (reader.take_keyword(flag))
            return true;
    if (reader.take_keyword("LANGUAGE")) {
        language = PLATFORM_TRY(read_language(reader));
        return true;
    }
    if (reader.take_keyword("CHARACTERISTICS") || reader.take_keyword("VERSION")) {
        PLATFORM_TRY(reader.number("value"));
        return true;
    }
    return false;
}

Parsed<void> skip_resource_options(StatementReader &reader, unsigned &language)
{
    // The condition does the work and stops at the first token that is no option; a later LANGUAGE
    // replaces an earlier one.
    while (PLATFORM_TRY(take_resource_option(reader, language))) {
    }
    return {};
}

} // namespace rc
