/*
 * Keeps a tree of registry keys in a text file: a signature line, then a line for each key
 * followed by lines for its values. save_hive writes the whole tree to a temporary file, keeps the
 * present file as the earlier generation and renames the new one into place. load_hive takes the
 * present file if every line reads; otherwise it compares what that file and the earlier
 * generation gave, loads the better one and saves it back. Reading stops at the first bad line but
 * keeps the keys and values before it, which is what makes that comparison possible.
 */
#include "host/registry/RegistryHive.h"

#include "base/PrivateFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace host::registry {
namespace {

constexpr const char *hive_signature = "korvana-hive 1";
constexpr const char *no_data = "-";
// Stands before every name so that an empty one, such as the root's path or a default value's
// name, still leaves something on the line to check for.
constexpr char name_mark = ':';
constexpr char escape_mark = '%';
constexpr const char *hex_digits = "0123456789abcdef";

bool needs_escape(unsigned char c)
{
    // Spaces separate fields and newlines end lines, so neither may appear raw in a name; the
    // escape mark is escaped so that it can be read back. Bytes from 0x80 up pass unchanged, which
    // leaves UTF-8 text readable. "My Key" becomes "My%20Key".
    return c < 0x21 || c == escape_mark || c == 0x7F;
}

std::string escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (needs_escape(byte)) {
            out += escape_mark;
            out += hex_digits[byte >> 4];
            out += hex_digits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool unescape(std::string_view text, std::string &out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != escape_mark) {
            out += text[i];
            continue;
        }
        // Both digits must be present: in "%4" the index is 0 and the size 2, so the text is
        // refused, while "%20" has size 3 and gives 2 * 16 + 0 = 32, a space.
        if (i + 2 >= text.size())
            return false;
        int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::string hex_of(std::span<const std::byte> data)
{
    // Empty data needs a visible word, because an empty field is refused by bytes_of.
    if (data.empty())
        return no_data;
    std::string out;
    for (std::byte b : data) {
        auto byte = static_cast<unsigned>(b);
        out += hex_digits[byte >> 4];
        out += hex_digits[byte & 0xF];
    }
    return out;
}

bool bytes_of(std::string_view hex, base::WipedBytes &out)
{
    out.clear();
    if (hex == no_data)
        return true;
    // Every byte takes two digits, so an odd length means that the text is damaged.
    if (hex.empty() || hex.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = hex_value(hex[i]), low = hex_value(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<std::byte>(high * 16 + low));
    }
    return out.size() <= max_value_data;
}

// Writes a key ahead of its values because a value line names no key: read_lines gives it to the
// last key line seen. Names are escaped, so the path's backslashes remain as separators.
void write_key(std::ostream &out, const Key &key, const std::string &path)
{
    out << "key " << key.last_write_time << ' ' << name_mark << escaped(path) << '\n';
    for (const Value &v : key.values)
        out << "value " << v.value.type << ' ' << hex_of(v.value.data) << ' ' << name_mark << escaped(v.name) << '\n';
    // A volatile key is skipped with its whole subtree, so nothing below it reaches the file even
    // if it is not marked volatile itself.
    for (const auto &[folded_name, subkey] : key.subkeys)
        if (!subkey.key->is_volatile)
            write_key(out, *subkey.key, path.empty() ? subkey.name : path + '\\' + subkey.name);
}

// The fields of a line: `count` words, the last one the marked name.
bool split_line(const std::string &line, std::size_t count, std::vector<std::string> &fields, std::string &name)
{
    fields.clear();
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t space = line.find(' ', at);
        if (space == std::string::npos)
            return false;
        fields.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    if (at >= line.size() || line[at] != name_mark)
        return false;
    return unescape(std::string_view(line).substr(at + 1), name);
}

// Creates the key at `path` below `root`, intermediate keys included.
std::shared_ptr<Key> make_path(const std::shared_ptr<Key> &root, const std::vector<std::string> &path)
{
    std::shared_ptr<Key> key = root;
    for (const std::string &part : path) {
        std::shared_ptr<Key> next = key->subkey(part);
        if (!next) {
            next = std::make_shared<Key>();
            // The map is keyed by the folded name, so lookups ignore case, while the subkey keeps
            // the spelling it was given.
            key->subkeys.emplace(folded(part), Key::Subkey{part, next});
        }
        key = next;
    }
    return key;
}

bool read_number(const std::string &text, long long &number)
{
    char *end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success, so an older error
    // would otherwise be taken for one of its own.
    errno = 0;
    number = std::strtoll(text.c_str(), &end, 10);
    // An empty text has to be refused separately, since its end pointer is already at the
    // terminator. The terminator test refuses trailing characters, as in "12x".
    return !text.empty() && errno == 0 && *end == '\0';
}

// What one file of a hive gives.
struct Reading {
    // Never null, so a missing or unreadable file still yields an empty tree that can be used.
    std::shared_ptr<Key> root = std::make_shared<Key>();
    bool exists = false;
    // True only when the signature and every line after it were read.
    bool whole = false;
    std::size_t lines = 0; // keys and values read
};

// Reads lines into `reading` until one does not read; true when every line did.
bool read_lines(std::istream &in, Reading &reading)
{
    // Null until the first key line, which is why a value line before any key is refused.
    std::shared_ptr<Key> current;
    std::vector<std::string> fields;
    std::string name;
    std::string line;
    while (std::getline(in, line)) {
        // A last line without its newline was cut short.
        if (in.eof())
            return false;
        long long number = 0;
        if (line.starts_with("key ") && split_line(line, 2, fields, name) && read_number(fields[1], number)) {
            auto path = split_key_path(name);
            if (!path)
                return false;
            // An empty path gives the root itself. A key that is already there is reused, so a
            // repeated key line only replaces its write time.
            current = make_path(reading.root, path.value());
            current->last_write_time = number;
            ++reading.lines;
            continue;
        }
        RegistryValue value;
        // The type must fit a DWORD, so it is read as a wider number and its range checked before
        // the cast. A second value of the same name in one key counts as damage.
        if (current && line.starts_with("value ") && split_line(line, 3, fields, name) &&
            read_number(fields[1], number) && number >= 0 && number <= UINT32_MAX &&
            bytes_of(fields[2], value.data) && name.size() <= max_value_name && !current->value(name)) {
            value.type = static_cast<DWORD>(number);
            current->values.push_back({name, std::move(value)});
            ++reading.lines;
            continue;
        }
        return false;
    }
    return true;
}

Reading read_hive_file(const std::filesystem::path &file)
{
    Reading reading;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return reading;
    reading.exists = true;
    std::string line;
    // A signature line without its newline was cut short too, so it fails like a wrong one: the
    // file exists but has given no lines.
    if (!std::getline(in, line) || in.eof() || line != hive_signature)
        return reading;
    reading.whole = read_lines(in, reading);
    return reading;
}

std::filesystem::path beside(const std::filesystem::path &file, const std::string &suffix)
{
    std::filesystem::path path = file;
    path += suffix;
    return path;
}

std::filesystem::path previous_generation(const std::filesystem::path &file)
{
    return beside(file, ".previous");
}

// A name for the damaged file that no earlier damage has taken.
std::filesystem::path damaged_copy(const std::filesystem::path &file)
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::filesystem::path copy = beside(file, std::string(".damaged-") + stamp);
    std::error_code ignored;
    // The time stamp counts whole seconds, so two damaged files in one second would share a name;
    // the second gets "-2", the next "-3".
    for (int n = 2; std::filesystem::exists(copy, ignored); ++n)
        copy = beside(file, std::string(".damaged-") + stamp + "-" + std::to_string(n));
    return copy;
}

// A file that read whole wins over one that did not, however few lines it has; otherwise more
// lines win. On a tie the answer is false, so load_hive stays with the present file.
bool better(const Reading &candidate, const Reading &than)
{
    if (candidate.whole != than.whole)
        return candidate.whole;
    return candidate.lines > than.lines;
}

// The present file becomes the earlier generation by a second link, so that `file` itself stays in
// place until the new hive is renamed over it.
bool keep_previous_generation(const std::filesystem::path &file)
{
    // A link cannot replace an existing name, so it is made under a spare name and renamed over
    // the earlier generation. The spare name is cleared first because it can be left behind:
    // rename does nothing and still succeeds when both names already link to the same file, as
    // after a save that failed at its last step.
    std::filesystem::path linking = beside(file, ".previous.new");
    ::unlink(linking.c_str());
    // With no present file there is nothing to keep, which counts as success. This lets a first
    // save go through, and leaves the earlier generation alone when load_hive has moved a damaged
    // file away.
    if (::link(file.c_str(), linking.c_str()) != 0)
        return errno == ENOENT;
    if (::rename(linking.c_str(), previous_generation(file).c_str()) != 0) {
        ::unlink(linking.c_str());
        return false;
    }
    return true;
}

} // namespace

LoadedHive load_hive(const std::filesystem::path &file)
{
    Reading present = read_hive_file(file);
    if (present.whole)
        return {present.root, {}};
    Reading previous = read_hive_file(previous_generation(file));
    // Neither file exists: a new hive, which starts as an empty tree and gives no warning.
    if (!present.exists && !previous.exists)
        return {present.root, {}};
    std::string warning = file.string() + " is missing";
    if (present.exists) {
        std::filesystem::path copy = damaged_copy(file);
        // Moved, not copied: the next save must not take the damaged file for the earlier generation.
        bool kept = ::rename(file.c_str(), copy.c_str()) == 0;
        warning = file.string() + " did not load whole; " +
                  (kept ? "kept it as " + copy.string() : "could not keep it aside: " + std::string(std::strerror(errno)));
    }
    // If the present file gave 40 lines before its damage and the earlier generation read whole
    // with 30, the earlier one is loaded, because being whole counts first.
    bool earlier = previous.exists && better(previous, present);
    const Reading &loaded = earlier ? previous : present;
    warning += earlier              ? "; loaded " + previous_generation(file).string()
               : previous.exists ? "; loaded what it gave, more than " + previous_generation(file).string()
                                 : "; loaded what it gave";
    // What was loaded goes back in place, so that the next start finds a whole hive.
    if (!save_hive(*loaded.root, file))
        warning += "; could not write it back to " + file.string();
    return {loaded.root, warning};
}

// Returns false on failure and removes the temporary file. Until the last rename `file` still
// holds the old hive, so a reader finds either the old content or the new, not a mixture.
bool save_hive(const Key &root, const std::filesystem::path &file)
{
    std::ostringstream text;
    text << hive_signature << '\n';
    write_key(text, root, "");
    std::string content = text.str();
    std::filesystem::path temporary = beside(file, ".new");
    int fd = platform::open_private_file(temporary, O_WRONLY | O_TRUNC);
    if (fd < 0)
        return false;
    bool written = true;
    // write may take only part of what it is given, so the loop goes on from where it stopped. A
    // result of zero or less ends it as a failure.
    for (std::size_t at = 0; written && at < content.size();) {
        ssize_t n = ::write(fd, content.data() + at, content.size() - at);
        written = n > 0;
        at += written ? static_cast<std::size_t>(n) : 0;
    }
    // The call stands before `&& written` so that it runs even after a failed write; in the same
    // way the next line always closes the descriptor. The sync comes before the rename, so that
    // the new file's content is flushed before it takes the hive's name.
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    // The order matters: the present file is linked as the earlier generation only after the new
    // one is fully written, and is replaced only after that link succeeded.
    if (!written || !keep_previous_generation(file) || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace host::registry
