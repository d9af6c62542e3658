// The Edit class's peer: a line edit, or a plain text edit for ES_MULTILINE, showing the control's
// text and selection in its password, read-only and alignment forms; a password shows the
// control's own password character.
#pragma once

#include <windows.h>

#include <QWidget>

#include <memory>

namespace ui::qt {

std::unique_ptr<QWidget> make_edit_peer(DWORD style, QWidget *parent);

} // namespace ui::qt
