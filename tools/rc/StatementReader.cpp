/*
 * Turns the script's tokens into typed values, moving one cursor that the constructor takes by
 * reference, so whoever owns it sees how far reading got. The taking methods leave the cursor
 * alone when the expected token is not there. A numeric value is first measured by value_end,
 * which moves nothing; number and style then step over that range, swap built-in names for numbers
 * in a copy and hand the copy to evaluate. Failures come back as a Diagnostic, and the cursor is
 * not wound back after one.
 */
#include "rc/StatementReader.h"
#include "rc/Expression.h"
#include "rc/Symbols.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace rc {
namespace {

// The file counts too: after an include, neighbouring tokens can have equal line numbers in
// different files.
bool same_line(const Token &a, const Token &b)
{
    return a.place.line == b.place.line && a.place.file == b.place.file;
}

// Only the token is upper-cased, so the keyword must be passed in capitals.
bool is_keyword(const Token &token, std::string_view keyword)
{
    return token.kind == TokenKind::identifier && upper(token.text) == keyword;
}

// A closing parenthesis may finish a value, so it alone among punctuation does not carry the value
// over a line break.
bool continues_below(const Token &token)
{
    return token.kind == TokenKind::punctuation && token.text != ")";
}

// The script's own defines are expanded already; what is left may be a name Windows' headers give.
std::vector<Token> with_builtin_symbols(std::span<const Token> tokens)
{
    std::vector<Token> resolved{tokens.begin(), tokens.end()};
    for (Token &token : resolved) {
        if (token.kind != TokenKind::identifier)
            continue;
        // The token keeps its text and place; only its kind and number change.
        if (std::optional<long long> value = builtin_symbol(token.text))
            token = {TokenKind::number, token.text, *value, token.place};
    }
    return resolved;
}

} // namespace

std::string upper(std::string text)
{
    // The lambda takes unsigned char because toupper is undefined for negative values, which bytes
    // above 0x7F may be as plain char.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool StatementReader::next_is(std::string_view keyword) const
{
    return !at_end() && is_keyword(peek(), keyword);
}

bool StatementReader::take_keyword(std::string_view keyword)
{
    if (!next_is(keyword))
        return false;
    ++at_;
    return true;
}

bool StatementReader::next_opens_block() const
{
    return !at_end() && (is_keyword(peek(), "BEGIN") || peek().is(TokenKind::punctuation, "{"));
}

bool StatementReader::next_closes_block() const
{
    return !at_end() && (is_keyword(peek(), "END") || peek().is(TokenKind::punctuation, "}"));
}

bool StatementReader::next_on_line_of(const Token &token) const
{
    return !at_end() && same_line(peek(), token);
}

bool StatementReader::take_comma()
{
    if (at_end() || !peek().is(TokenKind::punctuation, ","))
        return false;
    ++at_;
    return true;
}

Parsed<void> StatementReader::open_block(const Token &statement)
{
    if (!next_opens_block())
        return platform::fail(Diagnostic{statement.place, upper(statement.text) + " without BEGIN"});
    ++at_;
    return {};
}

Parsed<void> StatementReader::expect_comma(std::string_view what)
{
    if (!take_comma())
        return platform::fail(error("missing ',' before " + std::string{what}));
    return {};
}

// Returns the index after the value's last token, or the cursor itself when there is no value. A
// comma inside parentheses belongs to the value, while a string, BEGIN or END stops it at any
// depth.
std::size_t StatementReader::value_end() const
{
    std::size_t end = at_;
    int depth = 0;
    while (end < tokens_.size()) {
        const Token &token = tokens_[end];
        if (depth == 0 && token.is(TokenKind::punctuation, ","))
            break;
        // A line break ends the value unless the token before or after it is an operator: 1 + over
        // 2 is one value, 1 over 2 is two. The first token has no predecessor within the value,
        // hence the test against the cursor.
        if (end > at_ && !same_line(tokens_[end - 1], token) && !continues_below(tokens_[end - 1]) &&
            !continues_below(token))
            break;
        if (token.kind == TokenKind::string || is_keyword(token, "BEGIN") || is_keyword(token, "END"))
            break;
        if (token.is(TokenKind::punctuation, "("))
            ++depth;
        else if (token.is(TokenKind::punctuation, ")"))
            --depth;
        ++end;
    }
    return end;
}

Parsed<long long> StatementReader::number(std::string_view what)
{
    SourcePlace where = place();
    if (at_end())
        return platform::fail(Diagnostic{where, "missing " + std::string{what}});
    std::size_t end = value_end();
    if (end == at_)
        return platform::fail(Diagnostic{where, "missing " + std::string{what}});
    auto tokens = with_builtin_symbols(tokens_.subspan(at_, end - at_));
    at_ = end;
    return evaluate(tokens, where, UnknownNames::are_errors);
}

// Terms apply from left to right, so a later one wins. With defaults 0x50010000, NOT WS_TABSTOP |
// WS_DISABLED first gives 0x50000000, then 0x58000000.
Parsed<std::uint32_t> StatementReader::style(std::uint32_t defaults, std::string_view what)
{
    SourcePlace where = place();
    std::size_t end = value_end();
    if (end == at_)
        return platform::fail(Diagnostic{where, "missing " + std::string{what}});
    auto tokens = with_builtin_symbols(tokens_.subspan(at_, end - at_));
    at_ = end;
    std::uint32_t value = defaults;
    std::size_t term = 0;
    while (term < tokens.size()) {
        bool negated = is_keyword(tokens[term], "NOT");
        if (negated)
            ++term;
        std::size_t term_end = term;
        int depth = 0;
        for (; term_end < tokens.size(); ++term_end) {
            const Token &token = tokens[term_end];
            // Only a '|' or NOT outside parentheses ends a term, so NOT (A | B) clears the bits of
            // both.
            if (depth == 0 && (token.is(TokenKind::punctuation, "|") || is_keyword(token, "NOT")))
                break;
            // The difference of the two bools is 1, -1 or 0.
            depth += token.is(TokenKind::punctuation, "(") - token.is(TokenKind::punctuation, ")");
        }
        auto bits = evaluate(std::span{tokens}.subspan(term, term_end - term), where, UnknownNames::are_errors);
        if (!bits)
            return platform::fail(bits.error());
        auto mask = static_cast<std::uint32_t>(bits.value());
        value = negated ? value & ~mask : value | mask;
        term = term_end < tokens.size() && tokens[term_end].is(TokenKind::punctuation, "|") ? term_end + 1 : term_end;
        // True only when the '|' was the last token; a term that stopped at NOT leaves that NOT
        // for the next round.
        if (term == tokens.size() && term_end < tokens.size())
            return platform::fail(Diagnostic{where, "style ends in '|'"});
    }
    return value;
}

Parsed<std::string> StatementReader::string(std::string_view what)
{
    if (at_end() || peek().kind != TokenKind::string)
        return platform::fail(error("missing " + std::string{what}));
    std::string text;
    // Lines are not compared here, so literals on successive lines are joined as well.
    while (!at_end() && peek().kind == TokenKind::string)
        text += take().text; // adjacent literals make one text
    return text;
}

Parsed<ResourceName> StatementReader::name(std::string_view what)
{
    if (at_end())
        return platform::fail(error("missing " + std::string{what}));
    if (peek().kind == TokenKind::string)
        return ResourceName::named(take().text);
    // A lone identifier with no built-in number is a name; one that starts a longer expression
    // goes to number instead.
    if (peek().kind == TokenKind::identifier && !builtin_symbol(peek().text)) {
        std::size_t end = value_end();
        if (end == at_ + 1)
            return ResourceName::named(take().text);
    }
    long long value = PLATFORM_TRY(number(what));
    if (value < 0 || value > 0xFFFF)
        return platform::fail(error(std::string{what} + " " + std::to_string(value) + " outside 0..65535"));
    return ResourceName::of(static_cast<unsigned>(value));
}

} // namespace rc
