// The window station's view of a session: its top-level windows as their processes report them,
// and the answers of pushed sends. Shared by the host's station and its client.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct StationWindow {
    std::uint64_t window = 0;
    std::uint32_t process = 0;
    std::uint32_t thread = 0;
    std::string class_name;
    std::string title;
    bool visible = false;
};

// FindWindowA's question: an absent class or title matches any.
struct WindowQuery {
    bool by_class = false;
    bool by_title = false;
    std::string class_name;
    std::string title;
};

// A named mutex as CreateMutexA asks for it.
struct MutexRequest {
    bool initial_owner = false;
    std::uint32_t thread = 0;
    std::string name; // empty: a mutex no other process can open
};

// What a tool asks of a window in another process, as a person at it would do it: a verb
// ("controls", "click", "type", "key", "choose", "menu", "snapshot") and its operands. The
// station carries it to the window's process without reading it; that process performs it on
// the window's own thread and answers in text.
struct DriveRequest {
    std::string verb;
    std::string first;
    std::string second;
};

struct CreatedMutex {
    std::uint32_t handle = 0;
    bool existed = false;
};

// A notification-area icon as Shell_NotifyIconA leaves it; its window and id name it. The icon
// is its owner's handle, meaningful in the owner's process only.
struct TrayIcon {
    std::uint64_t window = 0;
    std::uint32_t id = 0;
    std::uint32_t process = 0;
    std::uint32_t callback_message = 0; // 0: the window hears nothing
    std::uint64_t icon = 0;             // 0: none
    std::uint32_t version = 0;          // NIM_SETVERSION's, which says how clicks are told
    std::uint32_t fields = 0;           // what a change sets: the TrayField bits
    std::string tip;
};

// The parts of an icon a change sets; the first three are NIF_MESSAGE, NIF_ICON and NIF_TIP.
enum TrayField : std::uint32_t {
    tray_message = 0x1,
    tray_icon = 0x2,
    tray_tip = 0x4,
    tray_version = 0x100,
};

// The parts of `change` its fields name, set on `icon`.
inline void apply_tray_change(TrayIcon &icon, const TrayIcon &change)
{
    if (change.fields & tray_message)
        icon.callback_message = change.callback_message;
    if (change.fields & tray_icon)
        icon.icon = change.icon;
    if (change.fields & tray_tip)
        icon.tip = change.tip;
    if (change.fields & tray_version)
        icon.version = change.version;
}

// What a person does to an icon.
enum class TrayAction : std::uint32_t { click = 1, double_click = 2, right_click = 3 };

} // namespace host
