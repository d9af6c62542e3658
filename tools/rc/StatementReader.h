// Reading the parts of a resource statement from the script's tokens: keywords, blocks,
// comma-separated numbers and texts, style expressions with NOT. A value ends at a comma or at
// the end of its line, unless the line ends in an operator and the value goes on below.
#pragma once

#include "rc/ResourceBytes.h"
#include "rc/Token.h"
#include "base/Result.h"

#include <cstdint>
#include <span>
#include <string>

namespace rc {

template <typename T>
using Parsed = platform::Result<T, Diagnostic>;

std::string upper(std::string text);

class StatementReader {
public:
    StatementReader(std::span<const Token> tokens, std::size_t &at) : tokens_(tokens), at_(at) {}

    bool at_end() const { return at_ >= tokens_.size(); }
    const Token &peek() const { return tokens_[at_]; }
    const Token &take() { return tokens_[at_++]; }
    const Token &last() const { return tokens_[at_ - 1]; }
    const SourcePlace &place() const { return at_end() ? tokens_.back().place : peek().place; }

    bool next_is(std::string_view keyword) const;
    bool take_keyword(std::string_view keyword);
    bool next_opens_block() const;
    bool next_closes_block() const;
    bool next_on_line_of(const Token &token) const;
    bool take_comma();

    Parsed<void> open_block(const Token &statement);
    Parsed<void> expect_comma(std::string_view what);

    Parsed<long long> number(std::string_view what);
    // The defaults with each term ORed in, and each term after NOT taken out.
    Parsed<std::uint32_t> style(std::uint32_t defaults, std::string_view what);
    Parsed<std::string> string(std::string_view what);
    // A number, a name defined as one, a string, or a bare name.
    Parsed<ResourceName> name(std::string_view what);

    // A fault is reported at what it follows, so a value missing at the end of a line is
    // reported there and not at the next statement.
    Diagnostic error(std::string message) const { return {at_ > 0 ? last().place : place(), std::move(message)}; }

private:
    std::size_t value_end() const;

    std::span<const Token> tokens_;
    std::size_t &at_;
};

} // namespace rc
