// Mouse and keyboard events on a peer become the window's messages, and Qt never sees them: the
// window's procedure (or a procedure that subclasses it) hears the input first, and a control's
// default procedure decides what it does. A top-level window's close button asks for SC_CLOSE;
// a window Qt activates is activated in the model.
#pragma once

#include <QObject>

namespace ui::qt {

class InputFilter final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Marks a peer whose window's class asks for double clicks (CS_DBLCLKS); others get a second
// button-down, as on Windows.
void hear_double_clicks(QObject &peer, bool wanted);

} // namespace ui::qt
