/*
 * Lists the tray icons of a session, or clicks one of them. run_tray_command fetches the icons
 * first; without operands it prints them, otherwise it reads the action, id and window from the
 * operands, picks the one icon they mean from the fetched list and sends the click to the station.
 * Failures go to stderr with status 1, a malformed command with status 2.
 */
#include "machine/TrayCommands.h"

#include <winerror.h>

#include <cstdio>
#include <iostream>
#include <optional>

namespace tools {
namespace {

constexpr int exit_ok = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

std::optional<host::TrayAction> action_named(const std::string &name)
{
    if (name == "click")
        return host::TrayAction::click;
    if (name == "dblclick")
        return host::TrayAction::double_click;
    if (name == "rclick")
        return host::TrayAction::right_click;
    return std::nullopt;
}

// The whole text must be used up: "12x" in base 10 stops after 2 of 3 characters and gives
// nothing.
std::optional<std::uint64_t> number_of(const std::string &text, int base)
{
    if (text.empty())
        return std::nullopt;
    std::size_t used = 0;
    try {
        std::uint64_t value = std::stoull(text, &used, base);
        return used == text.size() ? std::optional<std::uint64_t>(value) : std::nullopt;
    } catch (const std::exception &) {
        // stoull throws when the text starts with no number or the value is out of range; both
        // count as no number here.
        return std::nullopt;
    }
}

int fail(const std::string &message)
{
    std::cerr << "machine: " << message << "\n";
    return exit_failed;
}

// The icon with the id, of the window when one is named; an id two windows share must be named.
std::optional<host::TrayIcon> icon_named(const std::vector<host::TrayIcon> &icons, std::uint64_t id,
                                         std::optional<std::uint64_t> window, std::string &why)
{
    std::optional<host::TrayIcon> found;
    // The search goes on after a match, because a second one makes the id ambiguous. With icons of
    // id 1 on two windows, id 1 alone is refused, while id 1 with a window finds its icon.
    for (const host::TrayIcon &icon : icons) {
        if (icon.id != id || (window && icon.window != *window))
            continue;
        if (found) {
            why = "two windows have an icon " + std::to_string(id) + "; name the window too";
            return std::nullopt;
        }
        found = icon;
    }
    if (!found)
        why = "no tray icon " + std::to_string(id);
    return found;
}

} // namespace

std::string describe_tray(const std::vector<host::TrayIcon> &icons)
{
    std::string text;
    for (const host::TrayIcon &icon : icons) {
        char window[32];
        std::snprintf(window, sizeof(window), "%016llx", static_cast<unsigned long long>(icon.window));
        text += std::string(window) + " id " + std::to_string(icon.id) + " process " + std::to_string(icon.process) +
                (icon.icon ? " icon" : " no-icon") + " tip \"" + icon.tip + "\"\n";
    }
    return text;
}

int run_tray_command(host::RemoteWindowStation &station, const std::vector<std::string> &operands)
{
    // The list is fetched before the operands are looked at, so a station that cannot list is
    // reported even for a malformed command.
    auto icons = station.tray_icons();
    if (!icons)
        return fail("cannot list the tray: error " + std::to_string(icons.error()));
    if (operands.empty()) {
        std::cout << describe_tray(icons.value());
        return exit_ok;
    }
    auto action = action_named(operands[0]);
    // The bases follow describe_tray: ids are printed in decimal, windows in hexadecimal.
    auto id = operands.size() >= 2 ? number_of(operands[1], 10) : std::nullopt;
    auto window = operands.size() == 3 ? number_of(operands[2], 16) : std::nullopt;
    // A third operand that is no number is a usage error; otherwise it would pass as no window
    // given.
    if (!action || !id || operands.size() > 3 || (operands.size() == 3 && !window))
        return std::cerr << "usage: machine ui tray [click|dblclick|rclick ID [WINDOW]]\n", exit_usage;
    std::string why;
    auto icon = icon_named(icons.value(), *id, window, why);
    if (!icon)
        return fail(why);
    // The click takes the window from the icon found, so it is exact even when the user gave just
    // an id.
    if (DWORD error = station.tray_click(icon->window, icon->id, *action); error != ERROR_SUCCESS)
        return fail("cannot click tray icon " + operands[1] + ": error " + std::to_string(error));
    return exit_ok;
}

} // namespace tools
