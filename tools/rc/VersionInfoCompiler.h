// VERSIONINFO: the fixed statements and the BLOCK/VALUE tree, compiled into VS_VERSIONINFO
// (a VS_FIXEDFILEINFO, then StringFileInfo and VarFileInfo nodes).
#pragma once

#include "rc/StatementReader.h"

namespace rc {

Parsed<std::string> compile_version_info(StatementReader &reader, const Token &statement, unsigned &language);

} // namespace rc
