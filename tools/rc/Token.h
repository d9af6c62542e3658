// What the resource script is made of once comments and directives are gone.
#pragma once

#include <string>

namespace rc {

struct SourcePlace {
    std::string file;
    int line = 0;
};

enum class TokenKind { identifier, number, string, punctuation };

struct Token {
    TokenKind kind;
    std::string text; // the name, the operator, or a string's bytes once its escapes are decoded
    long long number = 0;
    SourcePlace place;

    bool is(TokenKind k, std::string_view t) const { return kind == k && text == t; }
};

// A failure at a place in the script; the tool stops at the first one.
struct Diagnostic {
    SourcePlace place;
    std::string message;
};

std::string describe(const Diagnostic &diagnostic);

} // namespace rc
