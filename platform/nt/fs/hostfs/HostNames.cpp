/*
 * Turns a path below the volume into a host path that stays within the folder. The path is split
 * into checked components, each is looked up in its host directory without regard to case, and the
 * walk goes down from the root, asking where a symbolic link leads before it is passed. The last
 * component may be absent, so the result can also name an entry to be created. Wildcard matching
 * stands apart and works on names alone. Nothing is kept between calls: an answer describes the
 * host as it was when asked.
 */
#include "nt/fs/hostfs/HostNames.h"

#include "nt/fs/hostfs/AttributeStore.h"
#include "nt/fs/hostfs/HeldFolder.h"
#include "nt/rtl/Upcase.h"
#include "nt/rtl/Utf8.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace nt::fs::hostfs {
namespace {

// Counted in UTF-16 units, before the name becomes UTF-8 for the host.
constexpr std::size_t max_component = 255;
constexpr std::u16string_view reserved_characters = u"<>:\"/|?*";
constexpr char16_t first_printable = 0x20;

bool valid_component(std::u16string_view name)
{
    if (name.empty() || name.size() > max_component || name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
        if (c < first_printable || reserved_characters.find(c) != reserved_characters.npos)
            return false;
    // Refusing sidecar names here keeps a path from reaching, or creating, the file that holds
    // another file's attributes.
    return !is_sidecar_name(rtl::utf8_of(name));
}

struct DirectoryCloser {
    void operator()(DIR *directory) const { ::closedir(directory); }
};

// stat follows links, so a link to a directory counts as one.
bool is_directory(const std::string &path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Each call settles one pattern character and recurses on the rest. A star tries every length from
// nothing to the whole name: "a*c" against "abc" first leaves "bc" for "c", which fails, then
// skips the b and matches.
bool match_from(std::u16string_view pattern, std::u16string_view name)
{
    if (pattern.empty())
        return name.empty();
    char16_t p = pattern.front();
    if (p == u'*' || p == u'<') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip)
            if (match_from(pattern.substr(1), name.substr(skip)))
                return true;
        return false;
    }
    if (p == u'"') // a dot, or the end of the name
        return name.empty() ? match_from(pattern.substr(1), name)
                            : name.front() == u'.' && match_from(pattern.substr(1), name.substr(1));
    if (p == u'>') // any character, or none at the end
        return name.empty() ? match_from(pattern.substr(1), name) : match_from(pattern.substr(1), name.substr(1));
    if (name.empty())
        return false;
    if (p != u'?' && rtl::upcase(p) != rtl::upcase(name.front()))
        return false;
    return match_from(pattern.substr(1), name.substr(1));
}

} // namespace

Result<std::vector<std::u16string>> split_path(std::u16string_view path)
{
    std::vector<std::u16string> components;
    std::size_t position = 0;
    while (position < path.size()) {
        // After the first round the position stands on a backslash that find returned, so this
        // fails only for a path that does not begin with one.
        if (path[position] != u'\\')
            return fail(STATUS_OBJECT_NAME_INVALID);
        std::size_t end = path.find(u'\\', position + 1);
        if (end == path.npos)
            end = path.size();
        // For "\Dir\File" the first round has position 0 and end 4 and takes "Dir", the second has
        // 4 and 9 and takes "File". Both "" and "\" give no components, which resolve takes as the
        // root.
        std::u16string_view component = path.substr(position + 1, end - position - 1);
        // One trailing backslash names the same entry; two in a row name nothing.
        if (component.empty() && end == path.size() && position + 1 == path.size())
            break;
        if (!valid_component(component))
            return fail(STATUS_OBJECT_NAME_INVALID);
        components.emplace_back(component);
        position = end;
    }
    return components;
}

std::optional<std::string> find_entry(const std::string &directory, std::u16string_view name)
{
    std::string exact = rtl::utf8_of(name);
    struct stat status {};
    // The exact spelling goes first: it spares reading the directory, and it decides when the host
    // holds names that differ only in case. lstat also finds a link whose target is gone. Names
    // are expected to have passed split_path, as this lookup filters nothing.
    if (::lstat((directory + "/" + exact).c_str(), &status) == 0)
        return exact;
    std::unique_ptr<DIR, DirectoryCloser> listing(::opendir(directory.c_str()));
    if (!listing)
        return std::nullopt;
    while (dirent *entry = ::readdir(listing.get())) {
        std::string_view host(entry->d_name);
        if (host == "." || host == ".." || is_sidecar_name(host))
            continue;
        if (rtl::equal_ignoring_case(rtl::utf16_of(host), name))
            return std::string(host);
    }
    return std::nullopt;
}

bool lies_inside(const std::string &root, const std::string &path)
{
    // O_PATH needs no read permission on the target, and the open follows links, so the descriptor
    // stands for what the path finally leads to.
    HostDescriptor reached(::open(path.c_str(), O_PATH | O_CLOEXEC));
    return reached && opened_inside(root, reached.get());
}

bool resolves_inside(const std::string &root, const std::string &path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real && names_inside(root, real.get());
}

bool names_inside(std::string_view root, std::string_view resolved)
{
    // The character after the prefix must be a slash: the root "/srv/c" holds "/srv/c/a" but not
    // "/srv/cd".
    return resolved == root || (resolved.size() > root.size() && resolved.substr(0, root.size()) == root &&
                                resolved[root.size()] == '/');
}

bool wildcard_match(std::u16string_view pattern, std::u16string_view name)
{
    return match_from(pattern, name);
}

Result<Resolved> resolve(const std::string &root, std::u16string_view path)
{
    auto components = split_path(path);
    if (!components)
        return fail(components.error());
    if (components->empty())
        return Resolved{root, root, u"", true};
    // Each folder of the path is known to lie inside when its name is taken: a name in it that is
    // no link lies inside too, and only a link is followed to see where it leads.
    std::string current = root;
    for (std::size_t i = 0; i + 1 < components->size(); ++i) {
        auto entry = find_entry(current, (*components)[i]);
        if (!entry)
            return fail(STATUS_OBJECT_PATH_NOT_FOUND);
        std::string next = current + "/" + *entry;
        struct stat status {};
        // An entry that lstat cannot see is not plain either, so it has to pass the check for
        // links.
        bool plain = ::lstat(next.c_str(), &status) == 0 && !S_ISLNK(status.st_mode);
        if (!plain && !lies_inside(root, next))
            return fail(STATUS_ACCESS_DENIED);
        if (plain ? !S_ISDIR(status.st_mode) : !is_directory(next))
            return fail(STATUS_OBJECT_PATH_NOT_FOUND);
        current = std::move(next);
    }
    const std::u16string &last = components->back();
    if (auto entry = find_entry(current, last)) {
        std::string found = current + "/" + *entry;
        struct stat status {};
        bool named = ::lstat(found.c_str(), &status) == 0;
        bool link = named && S_ISLNK(status.st_mode);
        bool dangling = link && ::stat(found.c_str(), &status) != 0;
        // A dangling link is refused instead of reported as absent, since a create through it
        // would make a file wherever it points.
        if (dangling || ((link || !named) && !lies_inside(root, found)))
            return fail(STATUS_ACCESS_DENIED);
        return Resolved{found, current, rtl::utf16_of(*entry), true};
    }
    // The parent has been checked and the name can hold no slash, so the new entry falls directly
    // in that folder.
    return Resolved{current + "/" + rtl::utf8_of(last), current, last, false};
}

} // namespace nt::fs::hostfs
