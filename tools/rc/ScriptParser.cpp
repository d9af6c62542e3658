/*
 * Walks the preprocessed tokens statement by statement and collects strings and compiled resources
 * into one ResourceScript. The loop in run() picks string table, LANGUAGE or resource by the token
 * at at_; a resource goes to the compiler for its type or, if there is none, takes its bytes from
 * a file. The handlers share at_, which each must leave just past its statement. A LANGUAGE
 * statement sets the default language for the strings and resources after it, so order in the
 * script matters. The first failure stops the parse and its diagnostic is returned.
 */
#include "rc/ScriptParser.h"
#include "rc/AcceleratorCompiler.h"
#include "rc/DialogCompiler.h"
#include "rc/Expression.h"
#include "rc/MenuCompiler.h"
#include "rc/ResourceOptions.h"
#include "rc/StatementReader.h"
#include "rc/ToolbarCompiler.h"
#include "rc/VersionInfoCompiler.h"

#include <algorithm>
#include <cctype>

namespace rc {
namespace {

constexpr long long max_string_id = 0xFFFF;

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

// Both file and line are compared, since the tokens of included files stand in the same list and
// line numbers repeat.
bool same_line(const Token &a, const Token &b)
{
    return a.place.line == b.place.line && a.place.file == b.place.file;
}

// A ')' can end an expression, so unlike other punctuation it does not promise that the id goes on
// in the next line.
bool is_operator(const Token &token)
{
    return token.kind == TokenKind::punctuation && token.text != ")";
}

class ScriptParser {
public:
    ScriptParser(std::span<const Token> tokens, FileFinder &files) : tokens_(tokens), files_(files) {}

    platform::Result<ResourceScript, Diagnostic> run()
    {
        // Each handler takes at least its first token or fails, so the loop ends.
        while (at_ < tokens_.size()) {
            const Token &token = tokens_[at_];
            bool parsed = is_keyword(token, "STRINGTABLE") ? string_table()
                          : is_keyword(token, "LANGUAGE")  ? language_statement()
                                                           : resource();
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
        // A script that ends before BEGIN is reported at the statement, as there is no later token
        // to point to. On success at_ ends up just past the BEGIN.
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

    // Takes one entry: the id expression up to a comma or string, then its text. BASE + 1, "Open"
    // with BASE defined as 100 arrives as 100 + 1, so three tokens are evaluated and id 101 is
    // stored.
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
            // With a lone 101 on one line and 102 "Save" on the next, the 102 follows no operator,
            // so the entry 101 is reported rather than both numbers being read as one id.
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
        // Evaluated after the text has been taken, so at_ is already past the entry. An unknown
        // name is an error here, where in #if it counts as zero.
        auto id = evaluate(tokens_.subspan(id_begin, id_end - id_begin), first.place, UnknownNames::are_errors);
        if (!id)
            return failed(id.error().place, id.error().message);
        return add_string(id.value(), std::move(text), first.place);
    }

    // The range is checked before the cast to unsigned, which would turn -1 into a large id.
    // try_emplace keeps the first entry on a duplicate, so its line can be named in the message.
    bool add_string(long long id, std::string text, const SourcePlace &place)
    {
        if (id < 0 || id > max_string_id)
            return failed(place, "string id " + std::to_string(id) + " outside 0..65535");
        auto [entry, added] = script_.strings.try_emplace(static_cast<unsigned>(id),
                                                          StringEntry{static_cast<unsigned>(id), std::move(text), place, language_});
        if (!added)
            return failed(place, "string id " + std::to_string(id) + " given twice (first at line " +
                                     std::to_string(entry->second.place.line) + ")");
        return true;
    }

    // name TYPE [options] body
    bool resource()
    {
        const Token &name = tokens_[at_];
        if (name.kind == TokenKind::punctuation || closes_block(name) || opens_block(name))
            return failed(name.place, "unexpected '" + name.text + "'");
        ++at_;
        // The type has to be on the name's line; otherwise a stray word would take the first word
        // of the next statement as its type.
        if (at_ >= tokens_.size() || !same_line(tokens_[at_], name) || tokens_[at_].kind == TokenKind::punctuation)
            return failed(name.place, "resource '" + name.text + "' without a type");
        const Token &type = tokens_[at_++];
        CompiledResource resource;
        resource.name = name.kind == TokenKind::number ? ResourceName::of(static_cast<unsigned>(name.number))
                                                       : ResourceName::named(name.text);
        // Checked on the signed value of the token, because resource.name has already converted it
        // to unsigned.
        if (resource.name.is_number && (name.number < 0 || name.number > max_string_id))
            return failed(name.place, "resource id " + name.text + " outside 0..65535");
        resource.language = language_;
        resource.place = name.place;
        // at_ is not moved here after the body, so run() relies on the reader having advanced it.
        StatementReader reader{tokens_, at_};
        auto compiled = compile_body(reader, type, resource);
        if (!compiled)
            return failed(compiled.error().place, compiled.error().message);
        return true;
    }

    Parsed<void> compile_body(StatementReader &reader, const Token &type, CompiledResource &resource)
    {
        // A type given as a number leaves kind empty, which matches no keyword and so falls
        // through to file_resource.
        std::string kind = type.kind == TokenKind::identifier ? upper(type.text) : std::string{};
        // PLATFORM_TRY returns from compile_body on an error before add is called, so a resource
        // whose body fails is not stored. It also means that language, a reference into resource,
        // is final before resource is moved away.
        auto add = [&](unsigned type_id, std::string bytes) {
            resource.type = ResourceName::of(type_id);
            resource.bytes = std::move(bytes);
            script_.resources.push_back(std::move(resource));
        };
        unsigned &language = resource.language;
        if (kind == "DIALOG" || kind == "DIALOGEX")
            add(resource_type::dialog, PLATFORM_TRY(compile_dialog(
                                           reader, type, kind == "DIALOG" ? DialogKind::classic : DialogKind::extended,
                                           language)));
        else if (kind == "MENU" || kind == "MENUEX")
            add(resource_type::menu, PLATFORM_TRY(compile_menu(
                                         reader, type, kind == "MENU" ? MenuKind::classic : MenuKind::extended, language)));
        else if (kind == "ACCELERATORS")
            add(resource_type::accelerator, PLATFORM_TRY(compile_accelerators(reader, type, language)));
        else if (kind == "TOOLBAR")
            add(resource_type::toolbar, PLATFORM_TRY(compile_toolbar(reader, type, language)));
        else if (kind == "VERSIONINFO")
            add(resource_type::version, PLATFORM_TRY(compile_version_info(reader, type, language)));
        else
            return file_resource(reader, type, kind, resource);
        return {};
    }

    // BITMAP, ICON, or a type of the script's own (by name or number), all from a file.
    Parsed<void> file_resource(StatementReader &reader, const Token &type, const std::string &kind,
                               CompiledResource &resource)
    {
        PLATFORM_TRY(skip_resource_options(reader, resource.language));
        // Taken before the string is consumed, so that a problem with the file is reported at its
        // name.
        SourcePlace where = reader.place();
        if (reader.at_end() || reader.peek().kind != TokenKind::string)
            return platform::fail(Diagnostic{type.place, "resource of type " + type.text + " without its file"});
        std::string file = PLATFORM_TRY(files_.read(PLATFORM_TRY(reader.string("file name")), where));
        // One ICON statement can produce several resources, which icon_resources hands back as a
        // list; the other types store the single resource passed in.
        if (kind == "ICON") {
            for (CompiledResource &part : PLATFORM_TRY(icon_resources(file, resource, next_icon_id_)))
                script_.resources.push_back(std::move(part));
            return {};
        }
        if (kind == "BITMAP") {
            resource.type = ResourceName::of(resource_type::bitmap);
            resource.bytes = PLATFORM_TRY(bitmap_bytes(std::move(file), where));
        } else {
            // 1 256 "a.bin" gets the numeric type 256, and 1 Data "a.bin" the type DATA; either
            // way the file's bytes are stored unchanged.
            resource.type = type.kind == TokenKind::number ? ResourceName::of(static_cast<unsigned>(type.number))
                                                           : ResourceName::named(type.text);
            resource.bytes = std::move(file);
        }
        script_.resources.push_back(std::move(resource));
        return {};
    }

    bool language_statement()
    {
        ++at_;
        StatementReader reader{tokens_, at_};
        auto language = read_language(reader);
        if (!language)
            return failed(language.error().place, language.error().message);
        // Applies from here on; strings and resources already stored keep the language they were
        // given.
        language_ = language.value();
        return true;
    }

    std::span<const Token> tokens_;
    std::size_t at_ = 0;
    FileFinder &files_;
    ResourceScript script_;
    unsigned language_ = 0;
    unsigned next_icon_id_ = 1;
    Diagnostic error_;
};

} // namespace

platform::Result<ResourceScript, Diagnostic> parse_script(std::span<const Token> tokens, FileFinder &files)
{
    return ScriptParser{tokens, files}.run();
}

} // namespace rc
