/*
 * Reads a VERSIONINFO statement completely, then writes it as nested nodes. The fixed statements
 * before the block fill a FixedInfo, and the block becomes a tree of Node through the recursion of
 * read_block. Each node's length depends on its children, so it is written as zero and patched
 * once they are out. All nodes go into a single ByteWriter, whose size supplies those lengths.
 */
#include "rc/VersionInfoCompiler.h"
#include "rc/ResourceOptions.h"
#include "host/common/Utf16.h"

#include <array>
#include <vector>

namespace rc {
namespace {

constexpr std::uint32_t fixed_info_signature = 0xFEEF04BD;
constexpr std::uint32_t fixed_info_version = 0x00010000;
// Thirteen DWORDs: the eleven that write_fixed_info loops over and the two of the date.
constexpr std::uint16_t fixed_info_size = 52; // VS_FIXEDFILEINFO
constexpr std::uint16_t binary_value = 0;
constexpr std::uint16_t text_value = 1;
constexpr std::string_view root_key = "VS_VERSION_INFO";

// A field whose statement is absent from the script stays zero.
struct FixedInfo {
    std::uint32_t file_ms = 0, file_ls = 0, product_ms = 0, product_ls = 0;
    std::uint32_t flags_mask = 0, flags = 0, os = 0, type = 0, subtype = 0;
};

// A node of the tree: a key, a value (text or bytes), and its children.
struct Node {
    std::string key;
    bool is_text = true;
    std::string value; // UTF-8 text, or the bytes of a binary value
    // Counts UTF-16 units with the terminator for text, but bytes for a binary value; a BLOCK
    // leaves it 0.
    std::size_t value_units = 0;
    std::vector<Node> children;
};

// Packs up to four parts into two DWORDs: 1,2,3,4 gives 0x00010002 and 0x00030004. Parts left out
// are zero, so 5,6 gives 0x00050006 and 0.
Parsed<void> read_version(StatementReader &reader, std::uint32_t &ms, std::uint32_t &ls)
{
    std::array<std::uint32_t, 4> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 && !reader.take_comma())
            break;
        // Cut to 16 bits so that a larger part cannot spill into its neighbour when the two are
        // packed.
        parts[i] = static_cast<std::uint16_t>(PLATFORM_TRY(reader.number("version part")));
    }
    ms = parts[0] << 16 | parts[1];
    ls = parts[2] << 16 | parts[3];
    return {};
}

Parsed<std::uint32_t> read_dword(StatementReader &reader)
{
    return static_cast<std::uint32_t>(PLATFORM_TRY(reader.number("value")));
}

Parsed<void> read_fixed_statement(StatementReader &reader, FixedInfo &info)
{
    // The reference points into the token span, not at the cursor, so it stays valid for the
    // message below while reading goes on.
    const Token &keyword = reader.take();
    std::string name = upper(keyword.text);
    if (name == "FILEVERSION")
        return read_version(reader, info.file_ms, info.file_ls);
    if (name == "PRODUCTVERSION")
        return read_version(reader, info.product_ms, info.product_ls);
    std::uint32_t *field = name == "FILEFLAGSMASK" ? &info.flags_mask
                           : name == "FILEFLAGS"   ? &info.flags
                           : name == "FILEOS"      ? &info.os
                           : name == "FILETYPE"    ? &info.type
                           : name == "FILESUBTYPE" ? &info.subtype
                                                   : nullptr;
    if (!field)
        return platform::fail(Diagnostic{keyword.place, "unexpected '" + keyword.text + "' in VERSIONINFO"});
    *field = PLATFORM_TRY(read_dword(reader));
    return {};
}

// VALUE "key", "text" | number, ... — a number with an L suffix is a DWORD, any other a WORD.
Parsed<Node> read_value(StatementReader &reader)
{
    Node node;
    node.key = PLATFORM_TRY(reader.string("value key"));
    // A key without a comma is a text node with no value and a length of 0.
    if (!reader.take_comma())
        return node;
    if (!reader.at_end() && reader.peek().kind == TokenKind::string) {
        node.value = PLATFORM_TRY(reader.string("value"));
        // For "ab" this is 2 + 1 = 3.
        node.value_units = host::utf16_of(node.value).size() + 1;
        return node;
    }
    node.is_text = false;
    ByteWriter bytes;
    do {
        // Must be looked at before number consumes the token, since the suffix is not part of the
        // result. The first token of the expression decides the width: 0x409, 1200 becomes the
        // four bytes 09 04 B0 04.
        bool dword = !reader.at_end() && reader.peek().kind == TokenKind::number &&
                     (reader.peek().text.ends_with('L') || reader.peek().text.ends_with('l'));
        auto value = static_cast<std::uint32_t>(PLATFORM_TRY(reader.number("value")));
        if (dword)
            bytes.u32(value);
        else
            bytes.u16(static_cast<std::uint16_t>(value));
    } while (reader.take_comma());
    node.value = bytes.take();
    node.value_units = node.value.size();
    return node;
}

// Takes everything from BEGIN to the matching END. A nested BLOCK consumes its own END in the
// recursion, so the END seen by this loop is that of the owner.
Parsed<std::vector<Node>> read_block(StatementReader &reader, const Token &owner)
{
    PLATFORM_TRY(reader.open_block(owner));
    std::vector<Node> nodes;
    while (!reader.at_end() && !reader.next_closes_block()) {
        const Token &keyword = reader.take();
        if (upper(keyword.text) == "BLOCK") {
            Node block;
            block.key = PLATFORM_TRY(reader.string("block key"));
            block.children = PLATFORM_TRY(read_block(reader, keyword));
            nodes.push_back(std::move(block));
        } else if (upper(keyword.text) == "VALUE") {
            nodes.push_back(PLATFORM_TRY(read_value(reader)));
        } else {
            return platform::fail(Diagnostic{keyword.place, "unexpected '" + keyword.text + "' in a version block"});
        }
    }
    if (reader.at_end())
        return platform::fail(Diagnostic{owner.place, upper(owner.text) + " without END"});
    reader.take();
    return nodes;
}

// The order is that of VS_FIXEDFILEINFO and must not change.
void write_fixed_info(ByteWriter &out, const FixedInfo &info)
{
    for (std::uint32_t field : {fixed_info_signature, fixed_info_version, info.file_ms, info.file_ls, info.product_ms,
                                info.product_ls, info.flags_mask, info.flags, info.os, info.type, info.subtype})
        out.u32(field);
    out.u32(0); // file date, most significant
    out.u32(0); // and least
}

// Each node: wLength, wValueLength, wType, szKey, padding, value, padding, children. wLength
// counts the node's children but no padding after the last of them.
void write_node(ByteWriter &out, const Node &node)
{
    std::size_t start = out.size();
    // Holds the place of wLength until the children are written.
    out.u16(0);
    out.u16(static_cast<std::uint16_t>(node.value_units));
    out.u16(node.is_text ? text_value : binary_value);
    out.text(node.key);
    out.align();
    if (node.is_text && !node.value.empty())
        out.text(node.value);
    else if (!node.is_text)
        out.raw(node.value);
    for (const Node &child : node.children) {
        // Padding goes before a child and never after the last, so it counts towards the parent
        // only between nodes. A block VarFileInfo takes 6 + 26 bytes for header and key, already a
        // multiple of four with its padding, and a 36-byte child makes it 68.
        out.align();
        write_node(out, child);
    }
    out.put_u16(start, static_cast<std::uint16_t>(out.size() - start));
}

} // namespace

Parsed<std::string> compile_version_info(StatementReader &reader, const Token &statement, unsigned &language)
{
    FixedInfo info;
    PLATFORM_TRY(skip_resource_options(reader, language));
    // Options and fixed statements may come in any order. If the tokens run out here, read_block
    // reports the missing BEGIN.
    while (!reader.at_end() && !reader.next_opens_block()) {
        if (!PLATFORM_TRY(take_resource_option(reader, language)))
            PLATFORM_TRY(read_fixed_statement(reader, info));
    }
    std::vector<Node> children = PLATFORM_TRY(read_block(reader, statement));
    ByteWriter out;
    // The root is written by hand because its value is the FixedInfo and not the string of a Node.
    // Header and key take 38 bytes, padding makes 40, and the fixed part ends at 92, where the
    // first child starts.
    out.u16(0);
    out.u16(fixed_info_size);
    out.u16(binary_value);
    out.text(root_key);
    out.align();
    write_fixed_info(out, info);
    for (const Node &child : children) {
        out.align();
        write_node(out, child);
    }
    // The root starts at offset 0, so the whole size is its length.
    out.put_u16(0, static_cast<std::uint16_t>(out.size()));
    return out.take();
}

} // namespace rc
