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

} // namespace host
