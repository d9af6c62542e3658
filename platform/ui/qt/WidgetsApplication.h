// The QApplication of a program with windows, and the one look its windows have whatever the
// platform plugin: the Fusion style and the dialog font of the face table.
#pragma once

namespace ui::qt {

// On the thread that is to run Qt, before any other Qt object. `argc` and `argv` must live as
// long as the program.
void start_widgets_application(int &argc, char **argv);

} // namespace ui::qt
