/*
 * Turns a script and the files it includes into one flat list of tokens with macros replaced. Each
 * file goes line by line: comments are stripped, backslash continuations joined, and the result is
 * either a directive or text that is lexed and expanded onto the output. An #include comes back
 * into the same per-file routine, so macros, once-only files and output are shared by the whole
 * run, while the stack of open conditionals belongs to one file. A step that fails stores a
 * diagnostic and returns false, which ends the run.
 */
#include "rc/Preprocessor.h"
#include "rc/Expression.h"
#include "rc/Lexer.h"

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace rc {
namespace {

namespace fs = std::filesystem;

// The script itself is depth 0, so a chain of 32 includes passes and the 33rd is refused. This
// ends a file that keeps including itself.
constexpr int max_include_depth = 32;
constexpr int max_macro_depth = 64;

// One open #if, kept on a stack until its #endif. active implies both parent_active and taken. For
// #if 0, #elif 1, #else, taken goes false, true, true, so the #else stays off.
struct Conditional {
    SourcePlace place;
    bool parent_active;
    bool active;
    bool taken; // some branch of this #if has been active
    bool seen_else;
};

// '\r' counts as blank because files are read in binary and split at '\n', which leaves it at the
// end of CRLF lines.
std::string trimmed(std::string_view text)
{
    std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos)
        return {};
    std::size_t end = text.find_last_not_of(" \t\r");
    return std::string{text.substr(begin, end + 1 - begin)};
}

bool read_file(const fs::path &path, std::string &contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    contents = text.str();
    return true;
}

class Preprocessor {
public:
    explicit Preprocessor(const std::vector<fs::path> &include_dirs) : include_dirs_(include_dirs) {}

    platform::Result<PreprocessedScript, Diagnostic> run(const fs::path &script)
    {
        if (!process_file(script, SourcePlace{script.string(), 0}, 0))
            return platform::fail(error_);
        return std::move(output_);
    }

private:
    bool failed(const SourcePlace &place, std::string message)
    {
        error_ = {place, std::move(message)};
        return false;
    }

    bool process_file(const fs::path &path, const SourcePlace &included_from, int depth)
    {
        std::string contents;
        if (!read_file(path, contents))
            return failed(included_from, "cannot read '" + path.string() + "'");
        if (once_files_.count(fs::weakly_canonical(path)))
            return true;
        output_.files_read.push_back(path);
        std::vector<Conditional> conditionals;
        std::istringstream lines(contents);
        std::string line;
        bool in_block_comment = false;
        SourcePlace place{path.string(), 0};
        while (std::getline(lines, line)) {
            ++place.line;
            SourcePlace line_place = place;
            std::string code = strip_comments(line, in_block_comment);
            // A directive continues on the next line after a backslash.
            while (!code.empty() && code.back() == '\\' && std::getline(lines, line)) {
                code.pop_back();
                ++place.line;
                code += strip_comments(line, in_block_comment);
            }
            if (!process_line(trimmed(code), line_place, path, conditionals, depth))
                return false;
        }
        if (!conditionals.empty())
            return failed(conditionals.back().place, "#if without #endif");
        return true;
    }

    // Looking at the innermost entry is enough, because its active flag already includes that of
    // its parents.
    static bool active(const std::vector<Conditional> &conditionals)
    {
        return conditionals.empty() || conditionals.back().active;
    }

    bool process_line(const std::string &code, const SourcePlace &place, const fs::path &file,
                      std::vector<Conditional> &conditionals, int depth)
    {
        if (code.empty())
            return true;
        // Directives are looked at even in a skipped branch, since #else and #endif have to be
        // seen there. Other skipped lines are dropped before lexing, so their text need not be
        // valid.
        if (code[0] == '#')
            return process_directive(code.substr(1), place, file, conditionals, depth);
        if (!active(conditionals))
            return true;
        auto tokens = lex_line(code, place);
        if (!tokens)
            return failed(tokens.error().place, tokens.error().message);
        return expand(tokens.value(), place, output_.tokens, 0);
    }

    bool process_directive(const std::string &directive_line, const SourcePlace &place, const fs::path &file,
                           std::vector<Conditional> &conditionals, int depth)
    {
        std::string rest = trimmed(directive_line);
        std::size_t name_end = rest.find_first_of(" \t(\"<");
        std::string name = rest.substr(0, name_end);
        std::string argument = name_end == std::string::npos ? "" : trimmed(rest.substr(name_end));

        if (name == "if" || name == "ifdef" || name == "ifndef")
            return open_conditional(name, argument, place, conditionals);
        if (name == "elif" || name == "else" || name == "endif")
            return continue_conditional(name, argument, place, conditionals);
        if (!active(conditionals))
            return true;
        if (name == "include")
            return include(argument, place, file, depth);
        if (name == "define")
            return define(argument, place);
        if (name == "undef") {
            macros_.erase(argument);
            return true;
        }
        if (name == "pragma") {
            if (argument == "once")
                once_files_.insert(fs::weakly_canonical(file));
            return true; // code_page and the rest change nothing a string table needs
        }
        if (name == "error")
            return failed(place, "#error " + argument);
        if (name.empty())
            return true;
        return failed(place, "unknown directive '#" + name + "'");
    }

    // Under an inactive parent the condition is not evaluated, but an entry is still pushed so
    // that the matching #endif has something to pop.
    bool open_conditional(const std::string &name, const std::string &argument, const SourcePlace &place,
                          std::vector<Conditional> &conditionals)
    {
        bool parent = active(conditionals);
        bool holds = false;
        if (parent) {
            if (name == "if") {
                if (!condition_holds(argument, place, holds))
                    return false;
            } else {
                std::string tested = argument.substr(0, argument.find_first_of(" \t"));
                if (tested.empty())
                    return failed(place, "#" + name + " without a name");
                holds = macros_.count(tested) == (name == "ifdef" ? 1u : 0u);
            }
        }
        conditionals.push_back({place, parent, parent && holds, parent && holds, false});
        return true;
    }

    bool continue_conditional(const std::string &name, const std::string &argument, const SourcePlace &place,
                              std::vector<Conditional> &conditionals)
    {
        if (conditionals.empty())
            return failed(place, "#" + name + " without #if");
        Conditional &current = conditionals.back();
        if (name == "endif") {
            conditionals.pop_back();
            return true;
        }
        if (current.seen_else)
            return failed(place, "#" + name + " after #else");
        bool holds = name == "else";
        // An #elif is evaluated just when it could still be chosen; after a taken branch, or under
        // an inactive parent, its expression may even be malformed.
        if (name == "elif" && current.parent_active && !current.taken && !condition_holds(argument, place, holds))
            return false;
        current.seen_else = name == "else";
        // active has to be worked out from the old taken; updating taken first would switch off
        // the very branch being chosen.
        current.active = current.parent_active && !current.taken && holds;
        current.taken = current.taken || current.active;
        return true;
    }

    // defined is answered first, then macros are expanded, then the rest is evaluated with unknown
    // names as zero. With FOO undefined, #if FOO > 0 becomes 0 > 0 and does not hold.
    bool condition_holds(const std::string &expression, const SourcePlace &place, bool &holds)
    {
        auto tokens = lex_line(expression, place);
        if (!tokens)
            return failed(tokens.error().place, tokens.error().message);
        std::vector<Token> resolved;
        if (!replace_defined(tokens.value(), place, resolved))
            return false;
        std::vector<Token> expanded;
        if (!expand(resolved, place, expanded, 0))
            return false;
        auto value = evaluate(expanded, place, UnknownNames::are_zero);
        if (!value)
            return failed(value.error().place, value.error().message);
        holds = value.value() != 0;
        return true;
    }

    // defined NAME and defined(NAME) are answered before macros are expanded.
    bool replace_defined(const std::vector<Token> &tokens, const SourcePlace &place, std::vector<Token> &out)
    {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (!tokens[i].is(TokenKind::identifier, "defined")) {
                out.push_back(tokens[i]);
                continue;
            }
            bool parenthesised = i + 1 < tokens.size() && tokens[i + 1].is(TokenKind::punctuation, "(");
            std::size_t name_at = i + (parenthesised ? 2 : 1);
            if (name_at >= tokens.size() || tokens[name_at].kind != TokenKind::identifier)
                return failed(place, "defined without a name");
            if (parenthesised && (name_at + 1 >= tokens.size() || !tokens[name_at + 1].is(TokenKind::punctuation, ")")))
                return failed(place, "defined( without ')'");
            long long value = macros_.count(tokens[name_at].text) ? 1 : 0;
            out.push_back({TokenKind::number, std::to_string(value), value, place});
            // Leaves i on the last token used, and the loop steps past it. For defined(X) at index
            // 0, name_at is 2 and i becomes 3, the ')'; for defined X both are 1.
            i = name_at + (parenthesised ? 1 : 0);
        }
        return true;
    }

    // The body is lexed here but expanded at each use, so it sees the macros defined by then. A
    // second #define of a name replaces the first, and an empty body makes the name vanish from
    // the output.
    bool define(const std::string &argument, const SourcePlace &place)
    {
        std::size_t name_end = 0;
        while (name_end < argument.size() && (std::isalnum(static_cast<unsigned char>(argument[name_end])) ||
                                              argument[name_end] == '_'))
            ++name_end;
        std::string name = argument.substr(0, name_end);
        if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
            return failed(place, "#define without a name");
        if (name_end < argument.size() && argument[name_end] == '(')
            return failed(place, "function-like macro '" + name + "' is not supported in a resource script");
        auto body = lex_line(argument.substr(name_end), place);
        if (!body)
            return failed(body.error().place, body.error().message);
        macros_[name] = std::move(body.value());
        return true;
    }

    // A quoted name is looked for beside the including file first, then in the include directories
    // in order; the <> form goes straight to the directories. The first regular file found decides
    // the result, even if processing it fails.
    bool include(const std::string &argument, const SourcePlace &place, const fs::path &file, int depth)
    {
        if (argument.size() < 2 || !((argument.front() == '"' && argument.back() == '"') ||
                                     (argument.front() == '<' && argument.back() == '>')))
            return failed(place, "#include needs \"file\" or <file>");
        if (depth + 1 > max_include_depth)
            return failed(place, "#include nested too deeply");
        fs::path wanted = argument.substr(1, argument.size() - 2);
        std::vector<fs::path> folders;
        if (argument.front() == '"')
            folders.push_back(file.parent_path());
        folders.insert(folders.end(), include_dirs_.begin(), include_dirs_.end());
        for (const fs::path &folder : folders) {
            fs::path candidate = folder / wanted;
            if (fs::is_regular_file(candidate))
                return process_file(candidate, place, depth + 1);
        }
        return failed(place, "cannot find included file '" + wanted.string() + "'");
    }

    // Appends to out, replacing macros recursively: with A defined as B and B as 1, the token A
    // yields 1. A name already being expanded is copied as it is, so #define A A ends instead of
    // recursing.
    bool expand(const std::vector<Token> &tokens, const SourcePlace &place, std::vector<Token> &out, int depth)
    {
        if (depth > max_macro_depth)
            return failed(place, "macro expansion nested too deeply");
        for (const Token &token : tokens) {
            auto macro = token.kind == TokenKind::identifier ? macros_.find(token.text) : macros_.end();
            if (macro == macros_.end() || expanding_.count(token.text)) {
                out.push_back(token);
                // Tokens from a macro body would otherwise carry the place of the #define. The
                // parser compares places to tell whether tokens share a line, so they need the
                // place of use.
                out.back().place = place;
                continue;
            }
            expanding_.insert(token.text);
            bool expanded = expand(macro->second, place, out, depth + 1);
            expanding_.erase(token.text);
            if (!expanded)
                return false;
        }
        return true;
    }

    const std::vector<fs::path> &include_dirs_;
    std::map<std::string, std::vector<Token>> macros_;
    std::set<std::string> expanding_;
    std::set<fs::path> once_files_;
    PreprocessedScript output_;
    Diagnostic error_;
};

} // namespace

platform::Result<PreprocessedScript, Diagnostic> preprocess(const fs::path &script,
                                                            const std::vector<fs::path> &include_dirs)
{
    return Preprocessor{include_dirs}.run(script);
}

} // namespace rc
