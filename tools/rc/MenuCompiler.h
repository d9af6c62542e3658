// MENU and MENUEX: the statement after its name and type, compiled into a menu template
// (MENUITEMTEMPLATEHEADER and its items) or an extended one (MENUEX_TEMPLATE_HEADER and its items).
#pragma once

#include "rc/StatementReader.h"

namespace rc {

enum class MenuKind { classic, extended };

Parsed<std::string> compile_menu(StatementReader &reader, const Token &statement, MenuKind kind, unsigned &language);

} // namespace rc
