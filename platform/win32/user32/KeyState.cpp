// GetKeyState and GetAsyncKeyState over the key messages the model sees.
#include "win32/user32/KeyState.h"

#include <array>
#include <atomic>

namespace {

// Keeps two views of the keyboard, fed by key messages rather than by the hardware. Messages a
// thread takes from its queue update that thread's own table, which GetKeyState reads; delivered
// messages update one table shared by all threads, which GetAsyncKeyState reads. Only the first
// keeps a toggle bit.
constexpr std::size_t key_count = 256;
constexpr BYTE down_bit = 0x80;
constexpr BYTE toggled_bit = 0x01;
constexpr SHORT reported_down = static_cast<SHORT>(0x8000);

thread_local std::array<BYTE, key_count> thread_keys{};
std::array<std::atomic<bool>, key_count> delivered_down{};

bool is_key_down_message(UINT message)
{
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

bool is_key_up_message(UINT message)
{
    return message == WM_KEYUP || message == WM_SYSKEYUP;
}

// Wraps any number into the table, so no key indexes past it: 0x110 lands on 0x10, and -1 on 255.
std::size_t index_of(WPARAM key)
{
    return static_cast<std::size_t>(key) % key_count;
}

} // namespace

namespace win32::ui {

// A press toggles the key (Caps Lock's light) when it goes down from up, not on repeats.
void follow_taken_key(const MSG &taken)
{
    BYTE &state = thread_keys[index_of(taken.wParam)];
    if (is_key_down_message(taken.message)) {
        // Tested before the down bit is set below; afterwards each press would look like a repeat.
        if (!(state & down_bit))
            state ^= toggled_bit;
        state |= down_bit;
    } else if (is_key_up_message(taken.message)) {
        state &= static_cast<BYTE>(~down_bit);
    }
}

void follow_delivered_key(UINT message, WPARAM key)
{
    if (is_key_down_message(message) || is_key_up_message(message))
        delivered_down[index_of(key)] = is_key_down_message(message);
}

bool key_is_down(int virtual_key)
{
    return thread_keys[index_of(static_cast<WPARAM>(virtual_key))] & down_bit;
}

} // namespace win32::ui

SHORT WINAPI GetKeyState(int nVirtKey)
{
    BYTE state = thread_keys[index_of(static_cast<WPARAM>(nVirtKey))];
    // A key both held and toggled gives 0x8001, which is negative as a SHORT.
    return static_cast<SHORT>(((state & down_bit) ? reported_down : 0) | (state & toggled_bit));
}

SHORT WINAPI GetAsyncKeyState(int vKey)
{
    return delivered_down[index_of(static_cast<WPARAM>(vKey))] ? reported_down : 0;
}
