/*
 * Carries out textual commands on a window and answers each with a Win32 error code. A command's
 * verb is looked up in a table, and the function found there checks the operands, has a Driver
 * built for that one request do the act, and turns the result into a code. Only the listing of
 * controls writes to the answer text. The server object adds no state of its own: it passes
 * requests on to the same entry point that other code can call directly.
 */
#include "ui/driver/DriveRequests.h"

#include "ui/driver/Driver.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace ui::driver {
namespace {

using win32::ui::DriveCommand;

// Divides the request's timeout into the Driver's patience: 2000 gives 500. The division is whole,
// so a timeout below 4 gives 0.
constexpr DWORD waits_per_request = 4;

std::optional<int> number_of(std::string_view text)
{
    int value = 0;
    // Parsing stops at the first character that is no digit, so the end is compared too: "12a" is
    // refused, not read as 12. A number too large for int is refused by the error, and "-5" is
    // accepted.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// "x,y" in the window's client area.
std::optional<POINT> point_of(std::string_view text)
{
    std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto x = number_of(text.substr(0, comma));
    // Only the first comma splits: "40,12" gives x 40 and y 12, while "1,2,3" leaves "2,3" here
    // and is refused.
    auto y = number_of(text.substr(comma + 1));
    if (!x || !y)
        return std::nullopt;
    return POINT{*x, *y};
}

// An act that could not be done: the window's thread did not get through it in time, or the
// window went meanwhile.
DWORD outcome(HWND window, bool done)
{
    if (done)
        return ERROR_SUCCESS;
    // Asked only after a failure, since the act itself may have closed the window and still have
    // succeeded.
    return IsWindow(window) ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE;
}

DWORD list_controls(const Driver &driver, HWND window, const DriveCommand &, std::string &answer)
{
    for (const ControlState &state : driver.controls(window))
        answer += describe(state) + "\n";
    return ERROR_SUCCESS;
}

// The control an operand names by its id.
DWORD find_control(const Driver &driver, HWND window, const std::string &operand, HWND &control)
{
    auto id = number_of(operand);
    if (!id)
        return ERROR_INVALID_PARAMETER;
    control = driver.control(window, *id);
    return control ? ERROR_SUCCESS : ERROR_CONTROL_ID_NOT_FOUND;
}

DWORD click(const Driver &driver, HWND window, const DriveCommand &command, std::string &)
{
    // A point is tried first, and what isn't one is read as a control id: "40,12" clicks in the
    // window, "101" clicks a control. A broken point such as "40," fails as an id too and gives
    // ERROR_INVALID_PARAMETER.
    if (auto at = point_of(command.first))
        return outcome(window, driver.click_at(window, *at));
    HWND control = nullptr;
    if (DWORD error = find_control(driver, window, command.first, control); error != ERROR_SUCCESS)
        return error;
    return outcome(window, driver.click(control));
}

DWORD type(const Driver &driver, HWND window, const DriveCommand &command, std::string &)
{
    return outcome(window, driver.type(window, command.first));
}

DWORD press(const Driver &driver, HWND window, const DriveCommand &command, std::string &)
{
    // The chords are parsed ahead of the act so that a misspelt key is told apart from a window
    // that did not respond in time; outcome could not tell them apart.
    if (!key_events_of_chords(command.first))
        return ERROR_INVALID_PARAMETER;
    return outcome(window, driver.press(window, command.first));
}

DWORD choose(const Driver &driver, HWND window, const DriveCommand &command, std::string &)
{
    HWND control = nullptr;
    if (DWORD error = find_control(driver, window, command.first, control); error != ERROR_SUCCESS)
        return error;
    ControlState state = read_control(control);
    // The match is exact, case included. A control that is no list box or combo box has no items,
    // so it gives ERROR_NOT_FOUND as well.
    bool listed = std::find(state.items.begin(), state.items.end(), command.second) != state.items.end();
    if (!listed)
        return ERROR_NOT_FOUND;
    return outcome(window, driver.choose(control, command.second));
}

DWORD pick_menu(const Driver &driver, HWND window, const DriveCommand &command, std::string &)
{
    // Tells a window without a menu bar from a menu without the item; whatever fails after this is
    // reported as ERROR_NOT_FOUND.
    if (!GetMenu(window))
        return ERROR_INVALID_MENU_HANDLE;
    return driver.pick_menu(window, command.first) ? ERROR_SUCCESS : ERROR_NOT_FOUND;
}

// A right-click on a control, over the list view item the second operand names when it names one.
DWORD right_click(const Driver &driver, HWND window, const DriveCommand &command, std::string &)
{
    HWND control = nullptr;
    if (DWORD error = find_control(driver, window, command.first, control); error != ERROR_SUCCESS)
        return error;
    return driver.right_click(control, command.second) ? ERROR_SUCCESS
                                                      : (IsWindow(control) ? ERROR_NOT_FOUND : ERROR_INVALID_WINDOW_HANDLE);
}

DWORD pick_popup(const Driver &driver, HWND window, const DriveCommand &command, std::string &)
{
    // One code stands for several ends: no popup opened in time, the popup lacks the item, or the
    // window went away.
    return driver.pick_popup(window, command.first) ? ERROR_SUCCESS : ERROR_NOT_FOUND;
}

// The file is named as the tool's user named it: the tool made the path absolute.
DWORD snapshot(const Driver &driver, HWND window, const DriveCommand &command, std::string &)
{
    if (command.first.empty() || command.first.front() != '/')
        return ERROR_INVALID_PARAMETER;
    return driver.snapshot(window, command.first) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

struct Verb {
    std::string_view name;
    DWORD (*perform)(const Driver &driver, HWND window, const DriveCommand &command, std::string &answer);
};

// The verb is matched exactly, and its word may differ from the function's name, as "key" does
// from press. A new verb needs a function of this signature and an entry here.
constexpr std::array verbs{
    Verb{"controls", list_controls}, Verb{"click", click},     Verb{"type", type},          Verb{"key", press},
    Verb{"choose", choose},          Verb{"menu", pick_menu}, Verb{"snapshot", snapshot},
    Verb{"rclick", right_click},     Verb{"popup", pick_popup},
};

class RequestServer final : public win32::ui::DriveServer {
public:
    DWORD drive(HWND window, const DriveCommand &command, DWORD timeout, std::string &answer) override
    {
        return perform(window, command, timeout, answer);
    }
};

} // namespace

DWORD perform(HWND window, const DriveCommand &command, DWORD timeout, std::string &answer)
{
    // Comes before the verb lookup, so a window that is gone is reported as such even when the
    // verb is unknown.
    if (!IsWindow(window))
        return ERROR_INVALID_WINDOW_HANDLE;
    // An act takes a few waits for the window's thread; together they stay within the time the
    // tool waits for the answer.
    Driver driver(timeout / waits_per_request);
    for (const Verb &verb : verbs)
        if (verb.name == command.verb)
            return verb.perform(driver, window, command, answer);
    return ERROR_INVALID_FUNCTION;
}

void serve_drive_requests()
{
    // Only the address is handed over, so the object must outlive this call; being static, it
    // does.
    static RequestServer server;
    win32::ui::set_drive_server(&server);
}

} // namespace ui::driver
