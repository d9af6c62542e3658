// The model delivers what the station brings from other processes once it is installed; the
// model installs it when it starts.
#pragma once

namespace win32::ui {

void install_window_delivery();

} // namespace win32::ui
