// The msctls_progress32 class's peer: a progress bar showing the control's range and position.
#pragma once

#include <windows.h>

#include <QWidget>

#include <memory>

namespace ui::qt {

std::unique_ptr<QWidget> make_progress_peer(DWORD style, QWidget *parent);

} // namespace ui::qt
