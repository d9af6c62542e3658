#include "rc/ResFileWriter.h"
#include "host/common/Utf16.h"

#include <map>
#include <utility>

namespace rc {
namespace {

constexpr unsigned strings_per_block = 16;
// MOVEABLE | PURE | DISCARDABLE, which every resource of a Win32 module gets.
constexpr std::uint16_t memory_flags = 0x1030;

void write_entry(ByteWriter &out, const ResourceName &type, const ResourceName &name, unsigned language,
                 std::string_view data, std::uint16_t flags = memory_flags)
{
    ByteWriter header;
    header.name(type);
    header.name(name);
    header.align();
    header.u32(0); // data version
    header.u16(flags);
    header.u16(static_cast<std::uint16_t>(language));
    header.u32(0); // version
    header.u32(0); // characteristics
    out.u32(static_cast<std::uint32_t>(data.size()));
    out.u32(static_cast<std::uint32_t>(header.size() + 8));
    out.raw(header.bytes());
    out.raw(data);
    out.align();
}

// (language, block) -> the block's bytes.
using BlockKey = std::pair<unsigned, unsigned>;

// Block n holds the strings 16 (n - 1) to 16 n - 1 of one language; a missing one is a count of zero.
std::map<BlockKey, std::string> string_blocks(const ResourceScript &script)
{
    std::map<BlockKey, std::map<unsigned, const std::string *>> by_block;
    for (const auto &[id, entry] : script.strings)
        by_block[{entry.language, id / strings_per_block + 1}][id % strings_per_block] = &entry.text;
    std::map<BlockKey, std::string> blocks;
    for (const auto &[block, strings] : by_block) {
        ByteWriter out;
        for (unsigned index = 0; index < strings_per_block; ++index) {
            auto found = strings.find(index);
            std::u16string text = found == strings.end() ? std::u16string{} : host::utf16_of(*found->second);
            out.u16(static_cast<std::uint16_t>(text.size()));
            for (char16_t unit : text)
                out.u16(unit);
        }
        blocks[block] = out.take();
    }
    return blocks;
}

} // namespace

std::string write_res_file(const ResourceScript &script)
{
    ByteWriter out;
    // The empty entry that marks a 32-bit .res file.
    write_entry(out, ResourceName::of(0), ResourceName::of(0), 0, {}, 0);
    for (const auto &[where, bytes] : string_blocks(script))
        write_entry(out, ResourceName::of(resource_type::string), ResourceName::of(where.second), where.first, bytes);
    for (const CompiledResource &resource : script.resources)
        write_entry(out, resource.type, resource.name, resource.language, resource.bytes);
    return out.take();
}

} // namespace rc
