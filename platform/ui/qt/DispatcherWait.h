// The wait of the thread that runs Qt: Qt's own event dispatcher waits, so input, painting,
// Qt's timers and socket notifiers are served while the thread has no message.
#pragma once

#include "win32/user32/Backing.h"

#include <memory>

namespace ui::qt {

std::unique_ptr<win32::ui::EventWait> make_dispatcher_wait();

} // namespace ui::qt
