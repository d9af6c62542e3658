/*
 * Splits a path below the volume into checked components and a stream name, then walks the
 * components from the root of the mounted library volume. parse_path works on the text alone;
 * look_up takes its components and needs volume.ntfs to be set, since it calls through it at once.
 * A missing directory on the way is an error, while a missing last component is a success with an
 * empty found, which tells a free name from a broken path.
 */
#include "nt/fs/ntfs/Volume.h"

#include <algorithm>

namespace nt::fs::ntfs {
namespace {

constexpr std::size_t max_component_length = 255;
constexpr char16_t stream_separator = u':';
constexpr char16_t first_printable = 0x20;
constexpr std::u16string_view forbidden_characters = u"<>:\"/\\|?*";
constexpr std::u16string_view data_stream_type = u"$DATA";

bool valid_name(std::u16string_view name)
{
    if (name.empty() || name.size() > max_component_length || name == u"." || name == u"..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char16_t c) {
        return c < first_printable || forbidden_characters.find(c) != std::u16string_view::npos;
    });
}

} // namespace

// "name:stream" and "name:stream:$DATA" open the named stream, "name::$DATA" the unnamed one.
Result<ParsedPath> parse_path(std::u16string_view path)
{
    ParsedPath parsed;
    std::size_t start = 0;
    // For "a\b" the parts are [0,1) and [2,3), then start is 4, past the size of 3. A trailing
    // backslash gives one more, empty part, which is skipped like those between doubled
    // backslashes.
    while (start <= path.size()) {
        std::size_t end = std::min(path.find(u'\\', start), path.size());
        std::u16string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        // Trailing backslashes don't make a further component: in "f:s\" the part still counts as
        // last and may name a stream, while "f:s\g" is refused.
        bool last = end == path.size() || path.find_first_not_of(u'\\', end) == std::u16string_view::npos;
        std::size_t colon = part.find(stream_separator);
        if (colon != std::u16string_view::npos) {
            if (!last)
                return fail(STATUS_OBJECT_NAME_INVALID);
            std::u16string_view stream = part.substr(colon + 1);
            // In "f::$DATA" the rest is ":$DATA" with its separator at 0, which leaves an empty
            // stream name.
            if (std::size_t type = stream.find(stream_separator); type != std::u16string_view::npos) {
                if (!rtl::equal_ignoring_case(stream.substr(type + 1), data_stream_type))
                    return fail(STATUS_OBJECT_NAME_INVALID);
                stream = stream.substr(0, type);
            }
            if (!stream.empty() && !valid_name(stream))
                return fail(STATUS_OBJECT_NAME_INVALID);
            parsed.stream = stream;
            part = part.substr(0, colon);
        }
        if (!valid_name(part))
            return fail(STATUS_OBJECT_NAME_INVALID);
        parsed.components.emplace_back(part);
    }
    return parsed;
}

Result<Lookup> look_up(Volume &volume, const std::vector<std::u16string> &components)
{
    Lookup found;
    found.parent = volume.ntfs->root();
    if (components.empty()) {
        found.root = true;
        return found;
    }
    // Leaves out the last component, whose absence is no error.
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        auto item = volume.ntfs->look_up(found.parent, components[i]);
        if (!item)
            return fail_with(item);
        if (!*item)
            return fail(STATUS_OBJECT_PATH_NOT_FOUND);
        auto info = volume.ntfs->info((*item)->id, u"");
        if (!info || !info->directory)
            return fail(STATUS_OBJECT_PATH_NOT_FOUND);
        found.parent = (*item)->id;
    }
    found.name = components.back();
    auto item = volume.ntfs->look_up(found.parent, found.name);
    if (!item)
        return fail_with(item);
    found.found = std::move(*item);
    return found;
}

} // namespace nt::fs::ntfs
