/*
 * Reads an accelerator resource as records of four 16-bit words, flags, key, command and padding,
 * until one carries the 0x80 mark. Bytes after that record are ignored, and a table that ends
 * earlier gives an error and no partial list.
 */
#include "win32/user32/AcceleratorTable.h"

namespace win32 {
namespace {

constexpr std::uint16_t last_entry = 0x80;
constexpr std::uint16_t entry_flags = 0x1F;

} // namespace

TemplateResult<std::vector<AcceleratorEntry>> parse_accelerator_table(std::string_view bytes)
{
    TemplateBytes in{bytes};
    std::vector<AcceleratorEntry> entries;
    for (;;) {
        if (in.at_end())
            return platform::fail(in.error("an accelerator table without its last entry"));
        std::uint16_t flags = PLATFORM_TRY(in.u16());
        AcceleratorEntry entry;
        entry.flags = static_cast<std::uint8_t>(flags & entry_flags);
        entry.key = PLATFORM_TRY(in.u16());
        entry.command = PLATFORM_TRY(in.u16());
        PLATFORM_TRY(in.u16()); // padding
        entries.push_back(entry);
        // Tests the word as read, since the mask has already removed 0x80 from entry.flags.
        if (flags & last_entry)
            return entries;
    }
}

} // namespace win32
