// TOOLBAR width, height: the button ids in the layout the frame's toolbar reads (version,
// width, height, count, then one id per button, 0 for a separator).
#pragma once

#include "rc/StatementReader.h"

namespace rc {

Parsed<std::string> compile_toolbar(StatementReader &reader, const Token &statement, unsigned &language);

} // namespace rc
