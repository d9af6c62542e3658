/*
 * Parses the bytes of a resource file into entries and publishes them under the module's name.
 * from_file_bytes builds the library on the heap, has read_entries fill entries_, and registers
 * them only when the whole walk succeeded. Entries hold views into bytes_ and names_, and the
 * registration a span of entries_, so none of the three may change once it is registered.
 */
#include "win32/kernel32/ResourceLibrary.h"

namespace win32 {
namespace {

constexpr std::uint32_t fixed_header_size = 8; // DataSize and HeaderSize

} // namespace

TemplateResult<std::unique_ptr<ResourceLibrary>> ResourceLibrary::from_file_bytes(std::string module,
                                                                                   std::string bytes)
{
    std::unique_ptr<ResourceLibrary> library{new ResourceLibrary(std::move(module), std::move(bytes))};
    PLATFORM_TRY(library->read_entries());
    // registration_ is the last member and so destroyed first, taking the table's spans away
    // before the storage they point into.
    library->registration_.emplace(library->module_, std::span<const StringResource>{}, library->entries_);
    return library;
}

ResourceId ResourceLibrary::keep(const NameOrOrdinal &name)
{
    if (name.ordinal)
        return {*name.ordinal, {}};
    // push_back on a deque leaves its elements in place, so views handed out earlier stay valid.
    names_.push_back(name.text);
    return {0, names_.back()};
}

// Each entry: DataSize, HeaderSize, TYPE, NAME, padding, DataVersion, MemoryFlags, LanguageId,
// Version, Characteristics; the data at HeaderSize from the entry's start.
TemplateResult<void> ResourceLibrary::read_entries()
{
    std::string_view all{bytes_};
    std::size_t start = 0;
    bool first = true;
    while (start < all.size()) {
        TemplateBytes in{all.substr(start)};
        std::uint32_t data_size = PLATFORM_TRY(in.u32());
        std::uint32_t header_size = PLATFORM_TRY(in.u32());
        NameOrOrdinal type = PLATFORM_TRY(in.name());
        NameOrOrdinal name = PLATFORM_TRY(in.name());
        in.align();
        PLATFORM_TRY(in.u32()); // data version
        PLATFORM_TRY(in.u16()); // memory flags
        std::uint16_t language = PLATFORM_TRY(in.u16());
        // Compared by subtraction, since sums of sizes read from the file could wrap.
        if (header_size < fixed_header_size || header_size < in.offset() ||
            header_size > all.size() - start || data_size > all.size() - start - header_size)
            return platform::fail(TemplateError{start, "a resource entry beyond the file's end"});
        bool empty_entry = type.ordinal == 0 && name.ordinal == 0 && data_size == 0;
        if (first && !empty_entry)
            return platform::fail(TemplateError{0, "not a 32-bit resource file"});
        if (!empty_entry)
            entries_.push_back({keep(type), keep(name), language, all.substr(start + header_size, data_size)});
        first = false;
        // Rounds up to 4: an entry ending at 69 puts the next at 72.
        start = (start + header_size + data_size + 3) / 4 * 4;
    }
    if (first)
        return platform::fail(TemplateError{0, "an empty resource file"});
    return {};
}

} // namespace win32
