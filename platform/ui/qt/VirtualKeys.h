// Qt's keys as the Windows virtual keys a US keyboard sends for them.
#pragma once

#include <windows.h>

#include <Qt>

#include <optional>

namespace ui::qt {

// Null for a key no Windows keyboard has.
std::optional<WPARAM> virtual_key_of(int qt_key, Qt::KeyboardModifiers modifiers);
// The keys Windows marks extended in a key message's lParam (bit 24).
bool is_extended_key(WPARAM virtual_key);

} // namespace ui::qt
