// DIALOG and DIALOGEX: the statement after its name and type, compiled into a DLGTEMPLATE or
// DLGTEMPLATEEX with its items.
#pragma once

#include "rc/StatementReader.h"

namespace rc {

enum class DialogKind { classic, extended };

Parsed<std::string> compile_dialog(StatementReader &reader, const Token &statement, DialogKind kind,
                                   unsigned &language);

} // namespace rc
