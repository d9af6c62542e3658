/*
 * Turns the entries of an ACCELERATORS block into records of four 16-bit words: flags, key,
 * command id and padding. Each entry is read left to right as event, id and options, but what the
 * event means depends on options that come after it, so the checks and the final key value wait
 * until all are read. The entries are collected before any is written because the last one carries
 * a mark. A failure at any step leaves through PLATFORM_TRY with its diagnostic.
 */
#include "rc/AcceleratorCompiler.h"
#include "rc/ResourceOptions.h"

#include <array>
#include <cctype>
#include <vector>

namespace rc {
namespace {

constexpr std::uint16_t fvirtkey = 0x01;
constexpr std::uint16_t fnoinvert = 0x02;
constexpr std::uint16_t fshift = 0x04;
constexpr std::uint16_t fcontrol = 0x08;
constexpr std::uint16_t falt = 0x10;
// Not in the options table, so a script cannot set it; it is added when the table is written.
constexpr std::uint16_t last_entry = 0x80;
constexpr char control_prefix = '^';
// Keeps the low five bits of a capital letter, which gives its control character: 'C' is 0x43, and
// 0x43 & 0x1F is 3.
constexpr unsigned control_key_mask = 0x1F;

struct Option {
    std::string_view keyword;
    std::uint16_t flag;
};

constexpr std::array<Option, 5> options{
    {{"VIRTKEY", fvirtkey}, {"NOINVERT", fnoinvert}, {"SHIFT", fshift}, {"CONTROL", fcontrol}, {"ALT", falt}}};

struct Entry {
    std::uint16_t flags = 0;
    std::uint16_t key = 0;
    std::uint16_t id = 0;
};

// "a", "^C" (the control character), or a number such as a virtual-key code.
struct Event {
    // Tells a quoted key from a number: only a quoted one is upper-cased for VIRTKEY, since a
    // number is already a key code.
    bool is_text = false;
    bool control_character = false;
    unsigned key = 0;
};

Parsed<Event> read_event(StatementReader &reader)
{
    if (reader.at_end() || reader.peek().kind != TokenKind::string)
        return Event{false, false, static_cast<unsigned>(PLATFORM_TRY(reader.number("accelerator key")))};
    SourcePlace where = reader.place();
    std::string text = PLATFORM_TRY(reader.string("accelerator key"));
    // Only a caret with a letter counts as a control character. A lone "^" is the plain character,
    // and "^1" fails the length check below.
    if (text.size() == 2 && text[0] == control_prefix && std::isalpha(static_cast<unsigned char>(text[1])))
        return Event{true, true, static_cast<unsigned>(std::toupper(static_cast<unsigned char>(text[1]))) & control_key_mask};
    if (text.size() != 1)
        return platform::fail(Diagnostic{where, "accelerator key \"" + text + "\" is not one character"});
    return Event{true, false, static_cast<unsigned char>(text[0])};
}

// Takes options for as long as a comma follows, in any order. `first` is the entry's first token
// and serves only to place the error.
Parsed<std::uint16_t> read_options(StatementReader &reader, const Token &first)
{
    std::uint16_t flags = 0;
    bool ascii = false;
    while (reader.take_comma()) {
        // ASCII has no flag of its own, since it means the absence of VIRTKEY; it is remembered
        // only to refuse the two together.
        if (reader.take_keyword("ASCII")) {
            ascii = true;
            continue;
        }
        const Option *found = nullptr;
        // Looks without taking, so that an unknown word is still the reader's next token when the
        // error is made.
        for (const Option &option : options)
            if (reader.next_is(option.keyword))
                found = &option;
        if (!found)
            return platform::fail(reader.error("unknown accelerator option"));
        reader.take();
        flags |= found->flag;
    }
    if (ascii && (flags & fvirtkey))
        return platform::fail(Diagnostic{first.place, "accelerator both ASCII and VIRTKEY"});
    return flags;
}

Parsed<Entry> read_entry(StatementReader &reader)
{
    // Kept from before the event is read, so that errors found after the options point at the
    // start of the entry.
    const Token &first = reader.peek();
    Event event = PLATFORM_TRY(read_event(reader));
    PLATFORM_TRY(reader.expect_comma("the command id"));
    Entry entry;
    entry.id = static_cast<std::uint16_t>(PLATFORM_TRY(reader.number("command id")));
    entry.flags = PLATFORM_TRY(read_options(reader, first));
    bool virtual_key = entry.flags & fvirtkey;
    if (event.control_character && virtual_key)
        return platform::fail(Diagnostic{first.place, "a control character (\"^\") cannot be a VIRTKEY"});
    if (!virtual_key && (entry.flags & (fshift | fcontrol)))
        return platform::fail(Diagnostic{first.place, "SHIFT and CONTROL need a VIRTKEY accelerator"});
    // A virtual key is named by its capital letter.
    entry.key = static_cast<std::uint16_t>(event.is_text && virtual_key ? std::toupper(event.key) : event.key);
    return entry;
}

} // namespace

Parsed<std::string> compile_accelerators(StatementReader &reader, const Token &statement, unsigned &language)
{
    PLATFORM_TRY(skip_resource_options(reader, language));
    PLATFORM_TRY(reader.open_block(statement));
    std::vector<Entry> entries;
    // Stops at the end of input as well as at END; the check that follows tells the two apart.
    while (!reader.at_end() && !reader.next_closes_block())
        entries.push_back(PLATFORM_TRY(read_entry(reader)));
    if (reader.at_end())
        return platform::fail(Diagnostic{statement.place, "ACCELERATORS without END"});
    reader.take();
    ByteWriter out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A last entry with VIRTKEY and CONTROL has flags 0x09 and is written as 0x89.
        out.u16(static_cast<std::uint16_t>(entries[i].flags | (i + 1 == entries.size() ? last_entry : 0)));
        out.u16(entries[i].key);
        out.u16(entries[i].id);
        out.u16(0); // padding
    }
    return out.take();
}

} // namespace rc
