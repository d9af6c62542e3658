/*
 * Builds a command line from a module path and arguments, and splits an argument string back into
 * a list. Building quotes one argument at a time; splitting is a single pass that gathers one
 * argument while tracking whether it has begun and whether quotes are open.
 */
#include "host/common/CommandLine.h"

namespace host {
namespace {

std::string quoted(const std::string &argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string out = "\"";
    for (char c : argument) {
        // The argument a"b comes out as "a\"b", which the splitter reads back as a"b.
        if (c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace

std::string windows_command_line(const std::string &module, const std::vector<std::string> &arguments)
{
    // Appended piece by piece: GCC 12's optimiser takes a temporary "\"" + module for an
    // overlapping copy and fails the optimised builds.
    std::string line;
    if (module.find_first_of(" \t") == std::string::npos) {
        line = module;
    } else {
        line += '"';
        line += module;
        line += '"';
    }
    for (const std::string &argument : arguments) {
        line += ' ';
        line += quoted(argument);
    }
    return line;
}

std::vector<std::string> split_windows_arguments(const std::string &text)
{
    std::vector<std::string> arguments;
    std::string current;
    bool in_argument = false;
    bool in_quotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if ((c == ' ' || c == '\t') && !in_quotes) {
            if (in_argument)
                arguments.push_back(std::move(current));
            // A moved-from string has no specified content, so it is emptied before the next
            // argument.
            current.clear();
            in_argument = false;
            continue;
        }
        // Set for a quote too, so that "" yields an empty argument.
        in_argument = true;
        if (c == '\\') {
            std::size_t end = text.find_first_not_of('\\', i);
            std::size_t run = (end == std::string::npos ? text.size() : end) - i;
            bool before_quote = i + run < text.size() && text[i + run] == '"';
            current.append(before_quote ? run / 2 : run, '\\');
            // Stops on the run's last backslash: after an even run the loop reads the quote next
            // and toggles in_quotes. Three backslashes and a quote append one backslash and the
            // quote, which is then skipped.
            i += run - 1;
            if (before_quote && run % 2 == 1) {
                current += '"';
                ++i;
            }
            continue;
        }
        if (c == '"') {
            // A doubled quote inside quotes is one quote taken as it is.
            if (in_quotes && i + 1 < text.size() && text[i + 1] == '"') {
                current += '"';
                ++i;
                continue;
            }
            in_quotes = !in_quotes;
            continue;
        }
        current += c;
    }
    // No blank follows the last argument; one with an unclosed quote is kept too.
    if (in_argument)
        arguments.push_back(std::move(current));
    return arguments;
}

} // namespace host
