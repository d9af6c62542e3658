/*
 * Checks a request to a window, finds the window and lets the station carry the request out. One
 * table of verbs and operand counts serves both is_drive_verb and drive_window, so a verb added
 * there is accepted by both. drive_window goes from the operand count to the window, then to the
 * request, and stops at the first step that fails. The program's answer goes to one stream, usage
 * and errors to the other.
 */
#include "machine/WindowDriving.h"

#include <winerror.h>

#include <array>
#include <charconv>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

namespace tools {
namespace {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
// How long the tool waits for the program to do what it asked, in ms.
constexpr std::uint32_t drive_timeout = 20 * 1000;
// 16 hex digits are 64 bits, so a text within this length cannot overflow the value handle_of
// reads.
constexpr std::size_t printed_handle_digits = 16;

struct DriveVerb {
    std::string_view name;
    std::size_t operands; // after the window
};

// The counts leave out the verb and the window: "choose" with 2 takes four operands in all.
// drive_window relies on them when it indexes the operands.
constexpr std::array drive_verbs{
    DriveVerb{"controls", 0}, DriveVerb{"click", 1}, DriveVerb{"type", 1},     DriveVerb{"key", 1},
    DriveVerb{"choose", 2},   DriveVerb{"menu", 1},  DriveVerb{"snapshot", 1},
    DriveVerb{"rclick", 2},   DriveVerb{"popup", 1},
};

// Matches case exactly. The pointer leads into the constant table, so it stays valid; null means
// an unknown verb.
const DriveVerb *verb_named(const std::string &name)
{
    for (const DriveVerb &verb : drive_verbs)
        if (verb.name == name)
            return &verb;
    return nullptr;
}

// Reads bare hex digits to the end of the text. "0x1234" stops at the x and is no handle, so
// window_named goes on to try it as a title. Zero is refused too, as it names no window.
std::optional<std::uint64_t> handle_of(const std::string &text)
{
    if (text.empty() || text.size() > printed_handle_digits)
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc{} || end != text.data() + text.size() || value == 0)
        return std::nullopt;
    return value;
}

// A handle of a window the station knows first, then a title.
std::optional<std::uint64_t> window_named(host::RemoteWindowStation &station, const std::string &name)
{
    // Asking the station matters because a title can look like a handle: "Cafe" reads as 0xCAFE,
    // and is still tried as a title when no such window exists.
    if (auto handle = handle_of(name); handle && station.describe_window(*handle))
        return handle;
    host::WindowQuery by_title{false, true, {}, name};
    auto found = station.find_window(by_title);
    // Whatever error the search gives is dropped here; the caller reports that there is no such
    // window.
    if (!found)
        return std::nullopt;
    return found.value();
}

// Puts the errors drive_window gets back from the station into words; an error not listed is given
// by its decimal number.
std::string words_of(DWORD error)
{
    switch (error) {
    case ERROR_INVALID_WINDOW_HANDLE:
        return "the window is gone";
    case ERROR_CONTROL_ID_NOT_FOUND:
        return "the window has no control with that id";
    case ERROR_NOT_FOUND:
        return "no such item";
    case ERROR_INVALID_MENU_HANDLE:
        return "the window has no menu bar";
    case ERROR_INVALID_PARAMETER:
        return "the request's operand is not one the program takes";
    case ERROR_TIMEOUT:
        return "the program did not get through it in time";
    case ERROR_NOT_SUPPORTED:
        return "the program takes no such requests (it runs without a backing that shows it)";
    case ERROR_WRITE_FAULT:
        return "the picture could not be written";
    default:
        return std::string("error ").append(std::to_string(error));
    }
}

} // namespace

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be local to this file.
const char *const drive_usage =
    "  ui controls WINDOW                                  list a window's controls: id, class, text, state\n"
    "  ui click WINDOW ID|X,Y                              click a control, or a point of the client area\n"
    "  ui type WINDOW TEXT                                 type into the control with the focus\n"
    "  ui key WINDOW KEYS                                  press keys: \"Tab\", \"Shift+Tab\", \"Alt+F\", \"Enter\"...\n"
    "  ui choose WINDOW ID ITEM                            pick an item of a list or combo box\n"
    "  ui menu WINDOW PATH                                 pick a menu item: \"&File/E&xit\"\n"
    "  ui snapshot WINDOW FILE.png                         save the window as a picture\n"
    "  ui rclick WINDOW ID ITEM                            right-click a control (a list view's item; \"\": its centre)\n"
    "  ui popup WINDOW TEXT                                pick an item of the context menu open on the window\n"
    "WINDOW is a handle as `ui windows` prints it, or a title.\n";

bool is_drive_verb(const std::string &verb)
{
    return verb_named(verb) != nullptr;
}

int drive_window(host::RemoteWindowStation &station, const std::vector<std::string> &operands, std::ostream &out,
                 std::ostream &errors)
{
    const DriveVerb *verb = operands.empty() ? nullptr : verb_named(operands[0]);
    // The exact count is what makes the indexing below valid: operands[1] always exists from here
    // on, and operands[2] and [3] when the verb's count reaches them.
    if (!verb || operands.size() != verb->operands + 2) {
        errors << "usage:\n" << drive_usage;
        return exit_usage;
    }
    auto window = window_named(station, operands[1]);
    if (!window) {
        errors << "machine: no window " << operands[1] << " in the session (ui windows lists them)\n";
        return exit_failed;
    }
    // Operands the verb does not have are passed as empty strings. "choose WINDOW 5 Red" gives "5"
    // and "Red"; "controls WINDOW" gives two empty ones.
    host::DriveRequest request{operands[0], verb->operands > 0 ? operands[2] : "", verb->operands > 1 ? operands[3] : ""};
    // The program writes the picture itself, where the tool's user meant.
    if (request.verb == "snapshot")
        request.first = std::filesystem::absolute(request.first).string();
    auto answer = station.drive_window(*window, request, drive_timeout);
    if (!answer) {
        errors << "machine: cannot " << request.verb << " " << operands[1] << ": " << words_of(answer.error()) << "\n";
        return exit_failed;
    }
    out << answer.value();
    return exit_ok;
}

} // namespace tools
