/*
 * Holds the helpers that the in-memory key tree is searched with: paths are split into components,
 * names are folded for comparison, and find_key walks down one subkey at a time. Subkeys are
 * looked up in a map by folded name, values by a scan of their vector.
 */
#include "host/registry/RegistryTree.h"

#include <winerror.h>

#include <chrono>

namespace host::registry {
namespace {

constexpr char separator = '\\';
// 100-ns ticks from 1601 to 1970.
constexpr LONGLONG unix_epoch_ticks = 116444736000000000LL;

} // namespace

std::string folded(std::string_view name)
{
    std::string upper(name);
    // Bytes outside a to z stay as they are, whatever the locale: "Run_1" becomes "RUN_1".
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

WinResult<std::vector<std::string>> split_key_path(std::string_view path)
{
    std::vector<std::string> parts;
    if (path.empty())
        return parts;
    if (path.front() == separator)
        return platform::fail<DWORD>(ERROR_BAD_PATHNAME);
    // Only one backslash is dropped: "A\B\" gives A and B, while "A\\" leaves an empty last
    // component and is refused below.
    if (path.back() == separator)
        path.remove_suffix(1);
    while (true) {
        std::size_t end = path.find(separator);
        std::string_view part = path.substr(0, end);
        if (part.empty())
            return platform::fail<DWORD>(ERROR_BAD_PATHNAME);
        if (part.size() > max_key_name)
            return platform::fail<DWORD>(ERROR_INVALID_PARAMETER);
        parts.emplace_back(part);
        if (end == std::string_view::npos)
            return parts;
        path.remove_prefix(end + 1);
    }
}

LONGLONG current_file_time()
{
    auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
    // One second after the start of 1970 is 1,000,000,000 ns, so 10,000,000 ticks are added to the
    // epoch.
    return unix_epoch_ticks + std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count() / 100;
}

std::shared_ptr<Key> Key::subkey(std::string_view name) const
{
    auto it = subkeys.find(folded(name));
    return it == subkeys.end() ? nullptr : it->second.key;
}

// The pointer leads into the values vector, so adding or removing values can leave it dangling.
Value *Key::value(std::string_view name)
{
    std::string wanted = folded(name);
    for (Value &v : values)
        if (folded(v.name) == wanted)
            return &v;
    return nullptr;
}

const Value *Key::value(std::string_view name) const
{
    // The non-const overload only reads the key, so the cast lets both share one search.
    return const_cast<Key *>(this)->value(name);
}

std::shared_ptr<Key> find_key(const std::shared_ptr<Key> &from, const std::vector<std::string> &path)
{
    std::shared_ptr<Key> key = from;
    for (const std::string &part : path) {
        if (!key)
            return nullptr;
        key = key->subkey(part);
    }
    return key;
}

} // namespace host::registry
