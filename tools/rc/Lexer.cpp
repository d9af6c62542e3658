/*
 * Cleans and splits the lines of a script. strip_comments has to run first, because the lexer has
 * no notion of comments and would read their markers as operators. LineLexer then walks the line
 * with the index at_: run looks at the next character, picks the reader for it, and that reader
 * moves at_ past what it took and adds a token. Readers that can fail store a diagnostic in error_
 * and return false, which ends the line without tokens. Both halves must agree on where a string
 * ends, so a change to quotes or escapes in one belongs in the other too.
 */
#include "rc/Lexer.h"

#include <cctype>

namespace rc {
namespace {

constexpr char quote = '"';
constexpr char escape = '\\';
constexpr int max_octal_digits = 3;
constexpr int max_hex_digits = 2;

// Longest first, so that "<<" is not read as two "<".
constexpr std::string_view operators[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};

bool starts_name(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool continues_name(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Larger than the bases in use, so a test of the form digit_value(c) < base also rejects
    // characters that are no digits.
    return 99;
}

class LineLexer {
public:
    LineLexer(std::string_view line, const SourcePlace &place) : line_(line), place_(place) {}

    platform::Result<std::vector<Token>, Diagnostic> run()
    {
        while (skip_blanks()) {
            char c = line_[at_];
            // Tested before names, since L alone would start an identifier. The prefix is skipped
            // and leaves no trace: L"a" and "a" give the same token.
            bool wide_string = c == 'L' && at_ + 1 < line_.size() && line_[at_ + 1] == quote;
            if (wide_string)
                ++at_;
            if (wide_string || c == quote) {
                if (!read_string())
                    return platform::fail(error_);
            } else if (starts_name(c)) {
                read_name();
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                if (!read_number())
                    return platform::fail(error_);
            } else {
                read_operator();
            }
        }
        // tokens_ is a member, so without the move the whole list would be copied.
        return std::move(tokens_);
    }

private:
    bool skip_blanks()
    {
        while (at_ < line_.size() && std::isspace(static_cast<unsigned char>(line_[at_])))
            ++at_;
        return at_ < line_.size();
    }

    void add(TokenKind kind, std::string text, long long number = 0)
    {
        tokens_.push_back({kind, std::move(text), number, place_});
    }

    bool failed(std::string message)
    {
        error_ = {place_, std::move(message)};
        return false;
    }

    void read_name()
    {
        std::size_t start = at_;
        while (at_ < line_.size() && continues_name(line_[at_]))
            ++at_;
        add(TokenKind::identifier, std::string{line_.substr(start, at_ - start)});
    }

    bool read_number()
    {
        std::size_t start = at_;
        int base = 10;
        if (line_[at_] == '0' && at_ + 1 < line_.size() && (line_[at_ + 1] == 'x' || line_[at_ + 1] == 'X')) {
            base = 16;
            at_ += 2;
        } else if (line_[at_] == '0') {
            // The zero stays in place as the first octal digit, so a lone 0 still has a digit to
            // read and 010 gives 8.
            base = 8;
        }
        unsigned long long value = 0;
        std::size_t digits_start = at_;
        while (at_ < line_.size() && digit_value(line_[at_]) < base) {
            // For 0x1F the value goes from 1 to 1 * 16 + 15 = 31.
            value = value * base + digit_value(line_[at_]);
            ++at_;
        }
        if (base == 16 && at_ == digits_start)
            return failed("hexadecimal number without digits");
        // Suffixes do not change the value, but they stay in the token's text.
        while (at_ < line_.size() && (line_[at_] == 'L' || line_[at_] == 'l' || line_[at_] == 'U' || line_[at_] == 'u'))
            ++at_;
        // Catches 12ab, and also 089: the 8 is no octal digit, so the loop above stopped there.
        // The message quotes the number up to its first wrong character.
        if (at_ < line_.size() && continues_name(line_[at_]))
            return failed("malformed number '" + std::string{line_.substr(start, at_ + 1 - start)} + "'");
        add(TokenKind::number, std::string{line_.substr(start, at_ - start)}, static_cast<long long>(value));
        return true;
    }

    void read_operator()
    {
        for (std::string_view op : operators) {
            if (line_.substr(at_, op.size()) == op) {
                add(TokenKind::punctuation, std::string{op});
                at_ += op.size();
                return;
            }
        }
        // Any other character becomes a token of its own, so an odd one is not refused here but
        // left to whoever reads the tokens.
        add(TokenKind::punctuation, std::string(1, line_[at_]));
        ++at_;
    }

    // Stores the text with its quotes removed and its escapes resolved, so "a""b" and "a\"b" give
    // the same token.
    bool read_string()
    {
        ++at_; // the opening quote
        std::string text;
        while (at_ < line_.size()) {
            char c = line_[at_++];
            if (c == quote) {
                // A doubled quote is a quote inside the text.
                if (at_ < line_.size() && line_[at_] == quote) {
                    text += quote;
                    ++at_;
                    continue;
                }
                add(TokenKind::string, std::move(text));
                return true;
            }
            if (c != escape) {
                text += c;
                continue;
            }
            // A backslash as the last character has nothing to escape; leaving the loop reports it
            // as a string that is not closed.
            if (at_ >= line_.size())
                break;
            if (!read_escape(text))
                return false;
        }
        return failed("string without its closing quote");
    }

    // Expects at_ on the character after the backslash, which read_string has checked to exist.
    bool read_escape(std::string &text)
    {
        char c = line_[at_++];
        switch (c) {
        case 'n': text += '\n'; return true;
        case 't': text += '\t'; return true;
        case 'r': text += '\r'; return true;
        case 'a': text += '\a'; return true;
        case 'b': text += '\b'; return true;
        case 'f': text += '\f'; return true;
        case 'v': text += '\v'; return true;
        case '\\': text += '\\'; return true;
        case '"': text += '"'; return true;
        case '\'': text += '\''; return true;
        case '?': text += '?'; return true;
        case 'x': case 'X': return read_code(text, 16, max_hex_digits);
        default:
            if (c >= '0' && c <= '7') {
                // Steps back because this character is already the first octal digit, and
                // read_code has to count it.
                --at_;
                return read_code(text, 8, max_octal_digits);
            }
            return failed(std::string{"unknown escape '\\"} + c + "' in a string");
        }
    }

    bool read_code(std::string &text, int base, int max_digits)
    {
        unsigned value = 0;
        int digits = 0;
        // The limit decides where the code ends and the text goes on: \x414 is the byte 0x41
        // followed by the character 4.
        while (digits < max_digits && at_ < line_.size() && digit_value(line_[at_]) < base) {
            value = value * base + digit_value(line_[at_++]);
            ++digits;
        }
        if (digits == 0)
            return failed("escape without digits in a string");
        // Only octal codes can get here, as \777 is 511 while two hexadecimal digits end at 255.
        if (value > 0xFF)
            return failed("escape beyond one byte in a string");
        text += static_cast<char>(value);
        return true;
    }

    std::string_view line_;
    const SourcePlace &place_;
    std::size_t at_ = 0;
    std::vector<Token> tokens_;
    Diagnostic error_;
};

} // namespace

platform::Result<std::vector<Token>, Diagnostic> lex_line(std::string_view line, const SourcePlace &place)
{
    return LineLexer{line, place}.run();
}

// Carries in_block_comment across calls, so the lines must be passed in order. Whether a string is
// open is forgotten at the end of each line.
std::string strip_comments(std::string_view line, bool &in_block_comment)
{
    std::string kept;
    bool in_string = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (in_block_comment) {
            if (c == '*' && next == '/') {
                in_block_comment = false;
                ++i;
                kept += ' ';
            }
            continue;
        }
        if (in_string) {
            kept += c;
            // The escaped character is copied along with its backslash; otherwise the quote in \"
            // would seem to end the string, and a // after it would be cut off as a comment.
            if (c == escape && next != '\0') {
                kept += next;
                ++i;
            } else if (c == quote && next == quote) {
                kept += next;
                ++i;
            } else if (c == quote) {
                in_string = false;
            }
            continue;
        }
        if (c == '/' && next == '/')
            break;
        if (c == '/' && next == '*') {
            in_block_comment = true;
            ++i;
            continue;
        }
        in_string = c == quote;
        kept += c;
    }
    return kept;
}

std::string describe(const Diagnostic &diagnostic)
{
    return diagnostic.place.file + ":" + std::to_string(diagnostic.place.line) + ": error: " + diagnostic.message;
}

} // namespace rc
