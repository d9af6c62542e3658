// The non-client metrics of this program's desktop: what SystemParametersInfoA reads and sets,
// and what menus and message boxes take their fonts from. They belong to the process, so a
// program that changes them changes no other program of the machine.
#pragma once

#include <windows.h>

namespace win32::ui {

NONCLIENTMETRICSA non_client_metrics();
void set_non_client_metrics(const NONCLIENTMETRICSA &metrics);

} // namespace win32::ui
