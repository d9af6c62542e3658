// What may stand between a resource's type and its body, whatever the type: the memory flags
// (kept for 16-bit Windows, meaningless since), LANGUAGE, CHARACTERISTICS and VERSION.
#pragma once

#include "rc/StatementReader.h"

namespace rc {

// A language id from LANGUAGE's primary and sub-language.
constexpr unsigned language_id(unsigned primary, unsigned sub)
{
    return (sub << 10) | primary;
}

// LANGUAGE primary, sub — the statement's keyword already taken.
Parsed<unsigned> read_language(StatementReader &reader);

// Takes one such option if it comes next; `language` follows a LANGUAGE among them.
Parsed<bool> take_resource_option(StatementReader &reader, unsigned &language);

// Takes every such option that comes next.
Parsed<void> skip_resource_options(StatementReader &reader, unsigned &language);

} // namespace rc
