/*
 * Turns the text of an autorun.inf into the entries a shell would offer, and such an offer back
 * into printable lines. Lines are first filtered down to the key and value pairs of the [autorun]
 * section, then gathered into one entry per verb, and last the entries without a command are
 * dropped and the default is moved to the front. Keys are lowered on the way in, so the later
 * comparisons use lower-case literals.
 */
#include "machine/AutorunInf.h"

#include <algorithm>
#include <cctype>

namespace tools {
namespace {

std::string_view trimmed(std::string_view text)
{
    // The carriage return counts as a blank because lines are split at \n alone, which leaves it
    // at the end of each CRLF line.
    constexpr std::string_view blanks = " \t\r";
    std::size_t first = text.find_first_not_of(blanks);
    // Text of nothing but blanks must leave here: substr throws when its start is npos.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string lowered(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

struct Line {
    std::string key; // lowered
    std::string value;
};

// The key=value lines of the [autorun] section, comments (;) and other sections left out.
std::vector<Line> autorun_lines(std::string_view text)
{
    std::vector<Line> lines;
    bool inside = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // At a last line without a newline, end is npos and substr takes all that is left.
        std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            inside = lowered(line) == "[autorun]";
            continue;
        }
        // The first equals sign splits the line, so open=a.exe /x=1 keeps a.exe /x=1 as its value.
        std::size_t equals = line.find('=');
        if (inside && equals != std::string_view::npos)
            lines.push_back({lowered(trimmed(line.substr(0, equals))), std::string(trimmed(line.substr(equals + 1)))});
    }
    return lines;
}

AutorunEntry &entry_for(std::vector<AutorunEntry> &entries, const std::string &verb)
{
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const AutorunEntry &entry) { return lowered(entry.verb) == verb; });
    if (found != entries.end())
        return *found;
    // A new entry is labelled with its verb until a label line replaces it. The reference is good
    // until the next entry is added, so callers assign through it at once.
    return entries.emplace_back(AutorunEntry{verb, verb, {}, false});
}

} // namespace

AutorunOffer read_autorun(std::string_view inf_text)
{
    constexpr std::string_view shell_prefix = "shell\\";
    constexpr std::string_view command_suffix = "\\command";
    AutorunOffer offer;
    std::string default_verb = "open";
    // The order of lines does not matter to the outcome for a verb, since label and command meet
    // in the same entry; when a key is repeated, the last value stands. For shell\install\command
    // the verb is 21 - 6 - 8 = 7 characters from position 6: install.
    for (const Line &line : autorun_lines(inf_text)) {
        if (line.key == "open")
            entry_for(offer.entries, "open").command = line.value;
        else if (line.key == "shell")
            default_verb = lowered(line.value);
        else if (line.key == "action")
            offer.action = line.value;
        else if (line.key.starts_with(shell_prefix) && line.key.ends_with(command_suffix))
            entry_for(offer.entries,
                      line.key.substr(shell_prefix.size(),
                                      line.key.size() - shell_prefix.size() - command_suffix.size()))
                .command = line.value;
        else if (line.key.starts_with(shell_prefix))
            entry_for(offer.entries, line.key.substr(shell_prefix.size())).label = line.value;
    }
    // A verb with a label but no command is nothing a shell can run.
    std::erase_if(offer.entries, [](const AutorunEntry &entry) { return entry.command.empty(); });
    auto chosen = std::find_if(offer.entries.begin(), offer.entries.end(),
                               [&](const AutorunEntry &entry) { return entry.verb == default_verb; });
    // When shell= names a verb that has no command, open takes its place; without an open entry
    // either, none is marked default.
    if (chosen == offer.entries.end())
        chosen = std::find_if(offer.entries.begin(), offer.entries.end(),
                              [](const AutorunEntry &entry) { return entry.verb == "open"; });
    if (chosen != offer.entries.end()) {
        chosen->is_default = true;
        // Moves the default to the front and keeps the others in order: open, a, b with b chosen
        // becomes b, open, a. The mark is set before this, as the iterator's place holds another
        // entry afterwards.
        std::rotate(offer.entries.begin(), chosen, chosen + 1);
    }
    return offer;
}

std::string describe_autorun(const AutorunOffer &offer)
{
    std::string text;
    if (!offer.action.empty())
        text += "action: " + offer.action + "\n";
    for (const AutorunEntry &entry : offer.entries)
        text += entry.verb + (entry.is_default ? " (default)" : "") + "\t" + entry.label + "\t" + entry.command + "\n";
    return text;
}

} // namespace tools
