// UpdateWindow's picture on the screen at once: the program may block right after it (a splash
// shown before a Sleep, a format under a note that says so), and Qt, which runs only while the
// program waits for a message, would map and paint its windows too late.
#pragma once

#include <QWidget>

#include <chrono>

namespace ui::qt {

// Qt's thread only. Waits at most `limit` for the window system to map and expose the shown
// top-level `window`, lets Qt make the paints that are due (the first one, what was shown or
// uncovered since Qt last ran) and has the window system take them. Qt serves only the window
// system meanwhile: input waits for the next GetMessageA, and no message of the model's is
// dispatched, as this is no message loop.
void bring_on_screen(QWidget &window, std::chrono::milliseconds limit);

} // namespace ui::qt
