#include "rc/ScriptParser.h"
#include "rc/Expression.h"

#include <algorithm>
#include <cctype>

namespace rc {
namespace {

constexpr long long max_string_id = 0xFFFF;

std::string upper(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool is_keyword(const Token &token, std::string_view keyword)
{
    return token.kind == TokenKind::identifier && upper(token.text) == keyword;
}

bool opens_block(const Token &token)
{
    return is_keyword(token, "BEGIN") || token.is(TokenKind::punctuation, "{");
}

bool closes_block(const Token &token)
{
    return is_keyword(token, "END") || token.is(TokenKind::punctuation, "}");
}

bool same_line(const Token &a, const Token &b)
{
    return a.place.line == b.place.line && a.place.file == b.place.file;
}

bool is_operator(const Token &token)
{
    return token.kind == TokenKind::punctuation && token.text != ")";
}

class ScriptParser {
public:
    explicit ScriptParser(std::span<const Token> tokens) : tokens_(tokens) {}

    platform::Result<ResourceScript, Diagnostic> run()
    {
        while (at_ < tokens_.size()) {
            const Token &token = tokens_[at_];
            bool parsed = is_keyword(token, "STRINGTABLE") ? string_table()
                          : is_keyword(token, "LANGUAGE")  ? skip_rest_of_line(token)
                                                           : other_resource();
            if (!parsed)
                return platform::fail(error_);
        }
        return std::move(script_);
    }

private:
    bool failed(const SourcePlace &place, std::string message)
    {
        error_ = {place, std::move(message)};
        return false;
    }

    bool skip_rest_of_line(const Token &first)
    {
        while (at_ < tokens_.size() && same_line(tokens_[at_], first))
            ++at_;
        return true;
    }

    // Options such as LANGUAGE, CHARACTERISTICS or DISCARDABLE may stand between a statement and
    // its BEGIN.
    bool skip_to_block(const Token &statement, bool strings_allowed)
    {
        while (at_ < tokens_.size() && !opens_block(tokens_[at_])) {
            if (!strings_allowed && tokens_[at_].kind == TokenKind::string)
                return failed(tokens_[at_].place, "STRINGTABLE needs BEGIN before its strings");
            if (closes_block(tokens_[at_]))
                return failed(tokens_[at_].place, "END without BEGIN");
            ++at_;
        }
        if (at_ >= tokens_.size())
            return failed(statement.place, upper(statement.text) + " without BEGIN");
        ++at_;
        return true;
    }

    bool string_table()
    {
        const Token &statement = tokens_[at_++];
        if (!skip_to_block(statement, false))
            return false;
        while (at_ < tokens_.size() && !closes_block(tokens_[at_]))
            if (!string_entry())
                return false;
        if (at_ >= tokens_.size())
            return failed(statement.place, "STRINGTABLE without END");
        ++at_;
        return true;
    }

    bool string_entry()
    {
        const Token &first = tokens_[at_];
        if (first.kind == TokenKind::string)
            return failed(first.place, "string without an id");
        std::size_t id_begin = at_;
        while (at_ < tokens_.size() && tokens_[at_].kind != TokenKind::string && !tokens_[at_].is(TokenKind::punctuation, ",")) {
            // A new line that does not go on with an operator starts the next entry: this one has no text.
            bool continues = at_ == id_begin || same_line(tokens_[at_ - 1], tokens_[at_]) ||
                             is_operator(tokens_[at_ - 1]) || tokens_[at_].kind == TokenKind::punctuation;
            if (closes_block(tokens_[at_]) || !continues)
                return failed(first.place, "string table entry '" + first.text + "' without its text");
            ++at_;
        }
        std::size_t id_end = at_;
        if (at_ < tokens_.size() && tokens_[at_].is(TokenKind::punctuation, ","))
            ++at_;
        if (at_ >= tokens_.size() || tokens_[at_].kind != TokenKind::string)
            return failed(first.place, "string table entry '" + first.text + "' without its text");
        std::string text;
        while (at_ < tokens_.size() && tokens_[at_].kind == TokenKind::string)
            text += tokens_[at_++].text; // adjacent literals make one text
        auto id = evaluate(tokens_.subspan(id_begin, id_end - id_begin), first.place, UnknownNames::are_errors);
        if (!id)
            return failed(id.error().place, id.error().message);
        return add_string(id.value(), std::move(text), first.place);
    }

    bool add_string(long long id, std::string text, const SourcePlace &place)
    {
        if (id < 0 || id > max_string_id)
            return failed(place, "string id " + std::to_string(id) + " outside 0..65535");
        auto [entry, added] = script_.strings.try_emplace(static_cast<unsigned>(id),
                                                          StringEntry{static_cast<unsigned>(id), std::move(text), place});
        if (!added)
            return failed(place, "string id " + std::to_string(id) + " given twice (first at line " +
                                     std::to_string(entry->second.place.line) + ")");
        return true;
    }

    // name TYPE [options] "file"   or   name TYPE [options and header lines] BEGIN ... END
    bool other_resource()
    {
        const Token &name = tokens_[at_];
        if (name.kind == TokenKind::punctuation || closes_block(name) || opens_block(name))
            return failed(name.place, "unexpected '" + name.text + "'");
        ++at_;
        if (at_ >= tokens_.size() || !same_line(tokens_[at_], name) || tokens_[at_].kind == TokenKind::punctuation)
            return failed(name.place, "resource '" + name.text + "' without a type");
        const Token &type = tokens_[at_++];
        script_.skipped.push_back({name.text, upper(type.text), name.place});
        for (std::size_t i = at_; i < tokens_.size() && same_line(tokens_[i], type) && !opens_block(tokens_[i]); ++i) {
            if (tokens_[i].kind == TokenKind::string) {
                at_ = i + 1;
                return skip_rest_of_line(type);
            }
        }
        return skip_to_block(type, true) && skip_block(type);
    }

    bool skip_block(const Token &type)
    {
        int depth = 1;
        while (at_ < tokens_.size() && depth > 0) {
            if (opens_block(tokens_[at_]))
                ++depth;
            else if (closes_block(tokens_[at_]))
                --depth;
            ++at_;
        }
        if (depth > 0)
            return failed(type.place, upper(type.text) + " without END");
        return true;
    }

    std::span<const Token> tokens_;
    std::size_t at_ = 0;
    ResourceScript script_;
    Diagnostic error_;
};

} // namespace

platform::Result<ResourceScript, Diagnostic> parse_script(std::span<const Token> tokens)
{
    return ScriptParser{tokens}.run();
}

} // namespace rc
