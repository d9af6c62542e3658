/*
 * Translates Qt's input events on a peer, or on a widget inside it, into window messages.
 * eventFilter first looks for the nearest ancestor that has a window; without one the event goes
 * on to Qt untouched. Mouse and wheel positions are then mapped from the widget that received them
 * to the window's client area, and keys become a key message followed, on a press, by any text the
 * key message will not itself produce. Handled input returns true, which stops Qt's own
 * processing.
 */
#include "ui/qt/InputFilter.h"

#include "ui/qt/PeerPlace.h"
#include "ui/qt/VirtualKeys.h"

#include "win32/user32/Backing.h"
#include "win32/user32/KeyState.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariant>
#include <QWheelEvent>

namespace ui::qt {
namespace {

// The mark is a dynamic property on the peer, so the filter needs no table of its own; a peer
// never marked reads as false.
constexpr char double_clicks_property[] = "korvana.double_clicks";

// A key message's lParam: repeat count, extended key, Alt held, previous state, transition.
constexpr LPARAM one_repeat = 1;
// F10 is the menu bar's key: Windows sends it as a system key, Alt or not.
constexpr WPARAM menu_bar_key = VK_F1 + 9;
constexpr int extended_bit = 24;
constexpr int context_bit = 29;
constexpr int previous_state_bit = 30;
constexpr int transition_bit = 31;

WPARAM mouse_keys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

struct ButtonMessages {
    UINT down;
    UINT up;
    UINT double_click;
};

// Buttons other than these three give no value, and deliver_mouse then sends nothing, though
// eventFilter still consumes the event.
std::optional<ButtonMessages> messages_of(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return ButtonMessages{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    case Qt::RightButton:
        return ButtonMessages{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
    case Qt::MiddleButton:
        return ButtonMessages{WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
    default:
        return std::nullopt;
    }
}

std::optional<UINT> mouse_message(const QObject &peer, const QMouseEvent &event)
{
    // Moves are tested first because Qt reports no button for them, and messages_of would turn
    // them away.
    if (event.type() == QEvent::MouseMove)
        return WM_MOUSEMOVE;
    auto messages = messages_of(event.button());
    if (!messages)
        return std::nullopt;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        return messages->down;
    case QEvent::MouseButtonRelease:
        return messages->up;
    default:
        // Qt sends a double click in place of the second press, so an unmarked peer must get a
        // button-down here or it would miss that click.
        return peer.property(double_clicks_property).toBool() ? messages->double_click : messages->down;
    }
}

POINT client_point(HWND window, const QWidget &peer, const QWidget &source, QPointF at)
{
    // mapTo needs the peer to be the source itself or one of its ancestors, which peer_under
    // ensures. Subtracting the client origin then leaves out the frame.
    QPoint in_client = source.mapTo(&peer, at.toPoint()) - client_origin(window, peer);
    return {in_client.x(), in_client.y()};
}

LPARAM point_param(POINT at)
{
    // Each coordinate goes through a signed 16-bit value, so a point left of or above the client
    // area keeps its sign: x = -5 is stored as 0xFFFB.
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(at.x)), static_cast<WORD>(static_cast<SHORT>(at.y)));
}

void deliver_mouse(HWND window, const QWidget &peer, const QWidget &source, const QMouseEvent &event)
{
    auto message = mouse_message(peer, event);
    if (!message)
        return;
    POINT at = client_point(window, peer, source, event.position());
    win32::ui::deliver_input(window, *message, mouse_keys(event.buttons(), event.modifiers()), point_param(at));
}

// The wheel's place is on the screen; its turn in the high word, in WHEEL_DELTA units as Qt's.
void deliver_wheel(HWND window, const QWidget &peer, const QWidget &source, const QWheelEvent &event)
{
    POINT at = client_point(window, peer, source, event.position());
    ClientToScreen(window, &at);
    // Turning towards the user is negative: one notch of -120 becomes 0xFF88 in the high word.
    auto turn = static_cast<WORD>(static_cast<SHORT>(event.angleDelta().y()));
    WPARAM keys = mouse_keys(event.buttons(), event.modifiers());
    win32::ui::deliver_input(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(keys), turn), point_param(at));
}

// Builds the lParam from the constants above. A held, auto-repeating key that is not extended
// gives 0x40000001, the same with Alt 0x60000001, and a release without Alt 0xC0000001.
LPARAM key_param(WPARAM virtual_key, bool alt, const QKeyEvent &event)
{
    LPARAM param = one_repeat;
    if (is_extended_key(virtual_key))
        param |= LPARAM{1} << extended_bit;
    if (alt)
        param |= LPARAM{1} << context_bit;
    if (event.type() == QEvent::KeyRelease)
        param |= (LPARAM{1} << previous_state_bit) | (LPARAM{1} << transition_bit);
    else if (event.isAutoRepeat())
        param |= LPARAM{1} << previous_state_bit;
    return param;
}

// A key TranslateMessage makes a character of types through it; text of any other key comes as
// WM_CHAR, a byte at a time in the UTF-8 code page.
void deliver_text(HWND window, std::optional<WPARAM> virtual_key, bool alt, const QKeyEvent &event)
{
    QByteArray text = event.text().toUtf8();
    if (text.isEmpty())
        return;
    // Sending the text here as well would type the character twice.
    if (virtual_key && win32::ui::typed_character(*virtual_key, event.modifiers() & Qt::ShiftModifier,
                                                  event.modifiers() & Qt::ControlModifier))
        return;
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended: "é" goes out as
    // two messages, 0xC3 and 0xA9.
    for (char byte : text)
        win32::ui::deliver_input(window, alt ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(byte), one_repeat);
}

// The key message goes before any text. A key with no virtual key sends only its text, and a
// release sends no text at all.
void deliver_key(HWND window, const QKeyEvent &event)
{
    auto virtual_key = virtual_key_of(event.key(), event.modifiers());
    bool alt = event.modifiers() & Qt::AltModifier;
    bool pressed = event.type() == QEvent::KeyPress;
    if (virtual_key) {
        bool system = alt || *virtual_key == VK_MENU || *virtual_key == menu_bar_key;
        UINT message = pressed ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        win32::ui::deliver_input(window, message, *virtual_key, key_param(*virtual_key, alt, event));
    }
    if (pressed)
        deliver_text(window, virtual_key, alt, event);
}

// A control's widget may be made of inner widgets (a list's viewport): their input is the peer's.
QWidget *peer_under(QObject *watched)
{
    if (!watched->isWidgetType())
        return nullptr;
    // The widget itself is tested before the isWindow check, so a top-level peer is found, while a
    // popup without a window of its own does not pass its input to the widget that owns it.
    for (auto *widget = static_cast<QWidget *>(watched); widget; widget = widget->parentWidget()) {
        if (window_of(widget))
            return widget;
        if (widget->isWindow())
            return nullptr;
    }
    return nullptr;
}

} // namespace

void hear_double_clicks(QObject &peer, bool wanted)
{
    peer.setProperty(double_clicks_property, wanted);
}

bool InputFilter::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *found = peer_under(watched);
    if (!found)
        return false;
    QWidget &peer = *found;
    HWND window = window_of(found);
    auto &source = static_cast<QWidget &>(*watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        deliver_mouse(window, peer, source, static_cast<QMouseEvent &>(*event));
        return true;
    case QEvent::Wheel:
        deliver_wheel(window, peer, source, static_cast<QWheelEvent &>(*event));
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        deliver_key(window, static_cast<QKeyEvent &>(*event));
        return true;
    case QEvent::ShortcutOverride:
        // Every key is the window's: no Qt shortcut (a menu bar's Alt+letter) takes it first.
        event->accept();
        return true;
    // The title bar's close button, as on Windows: SC_CLOSE, which the default procedure makes
    // WM_CLOSE.
    case QEvent::Close:
        // Ignoring the event keeps the widget open; whether the window closes is left to the
        // answer to the posted message.
        event->ignore();
        PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    case QEvent::WindowActivate:
        // The check avoids activating a window that is already active. Returning false lets Qt
        // finish its own activation.
        if (GetActiveWindow() != window)
            SetActiveWindow(window);
        return false;
    default:
        return false;
    }
}

} // namespace ui::qt
