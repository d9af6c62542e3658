/*
 * Compiles one TOOLBAR statement, from the button size to END, into a row of 16-bit words. The ids
 * are gathered before anything is written, because their count precedes them. Separators count as
 * well: 100, a separator and 101 give a count of 3 and 14 bytes in all.
 */
#include "rc/ToolbarCompiler.h"
#include "rc/ResourceOptions.h"

#include <vector>

namespace rc {
namespace {

constexpr std::uint16_t toolbar_version = 1;
constexpr std::uint16_t separator_id = 0;

Parsed<std::uint16_t> read_button(StatementReader &reader)
{
    if (reader.take_keyword("SEPARATOR"))
        return separator_id;
    // The caller's loop has checked that a token remains, which peek in the message relies on.
    if (!reader.take_keyword("BUTTON"))
        return platform::fail(Diagnostic{reader.place(), "unexpected '" + reader.peek().text + "' in a toolbar"});
    return static_cast<std::uint16_t>(PLATFORM_TRY(reader.number("button id")));
}

} // namespace

Parsed<std::string> compile_toolbar(StatementReader &reader, const Token &statement, unsigned &language)
{
    PLATFORM_TRY(skip_resource_options(reader, language));
    auto width = static_cast<std::uint16_t>(PLATFORM_TRY(reader.number("button width")));
    PLATFORM_TRY(reader.expect_comma("the button height"));
    auto height = static_cast<std::uint16_t>(PLATFORM_TRY(reader.number("button height")));
    PLATFORM_TRY(skip_resource_options(reader, language));
    PLATFORM_TRY(reader.open_block(statement));
    std::vector<std::uint16_t> ids;
    while (!reader.at_end() && !reader.next_closes_block())
        ids.push_back(PLATFORM_TRY(read_button(reader)));
    // The loop also stops when the tokens run out; the fault is then placed at the statement that
    // was left open.
    if (reader.at_end())
        return platform::fail(Diagnostic{statement.place, "TOOLBAR without END"});
    reader.take();
    ByteWriter out;
    out.u16(toolbar_version);
    out.u16(width);
    out.u16(height);
    out.u16(static_cast<std::uint16_t>(ids.size()));
    for (std::uint16_t id : ids)
        out.u16(id);
    return out.take();
}

} // namespace rc
