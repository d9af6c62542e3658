// ACCELERATORS: the statement after its name and type, compiled into an array of
// ACCELTABLEENTRY, the last one marked.
#pragma once

#include "rc/StatementReader.h"

namespace rc {

Parsed<std::string> compile_accelerators(StatementReader &reader, const Token &statement, unsigned &language);

} // namespace rc
