/*
 * Keeps one process-wide list of registered resource tables and answers lookups in it by module
 * name, type, name and language. A ResourceTableRegistration adds its table when constructed and
 * takes it out when destroyed; the free functions turn a module handle into its name and pass the
 * question to the single ResourceTables. One mutex guards the list. What a lookup returns as a
 * pointer or a ResourceId still refers to the registrant's storage, so it is good only while that
 * registration lives.
 */
#include "win32/kernel32/ResourceTable.h"
#include "win32/kernel32/Modules.h"
#include "host/common/Utf16.h"
#include "win32/user32/TemplateBytes.h"

#include <algorithm>
#include <mutex>

namespace win32 {
namespace {

constexpr WORD rt_string = 6;
// A string block holds sixteen strings, each a count of UTF-16 units and the units.
constexpr UINT strings_per_block = 16;
constexpr UINT max_string_id = 0xFFFF;
constexpr WORD lang_neutral = 0;
constexpr WORD primary_language_mask = 0x3FF;

// The string at `index` of an RT_STRING block; nothing for a block cut short.
std::optional<std::string> string_in_block(std::string_view block, UINT index)
{
    TemplateBytes in{block};
    // Strings in a block carry no ids, so the ones before `index` are stepped over by their
    // counts. String 35 is in block 35 / 16 + 1 = 3 at index 35 % 16 = 3: three strings are passed
    // and the fourth is read.
    for (UINT i = 0; i < index; ++i) {
        auto units = in.u16();
        if (!units || !in.raw(units.value() * std::size_t{2}))
            return std::nullopt;
    }
    // A count of 0 gives an empty text, not nothing, so an unused id in a block that exists is
    // found as empty.
    auto units = in.u16();
    if (!units)
        return std::nullopt;
    std::u16string text;
    for (std::uint16_t i = 0; i < units.value(); ++i) {
        auto unit = in.u16();
        if (!unit)
            return std::nullopt;
        text += static_cast<char16_t>(unit.value());
    }
    return host::utf8_of(text);
}

struct RegisteredTable {
    // The registration's address is the key for removal, so two tables under one module name can
    // come and go separately.
    const ResourceTableRegistration *owner;
    std::string module;
    std::span<const StringResource> strings;
    std::span<const ResourceEntry> resources;
};

// Registrations run during static initialisation of every module, so the table is built on
// first use rather than being a namespace-scope object of this file.
class ResourceTables {
public:
    static ResourceTables &instance()
    {
        // Finished inside the first registration's constructor, so it is destroyed after
        // registrations with static storage, whose destructors still call remove.
        static ResourceTables tables;
        return tables;
    }

    void add(RegisteredTable table)
    {
        std::lock_guard guard(lock_);
        tables_.push_back(std::move(table));
    }

    void remove(const ResourceTableRegistration *owner)
    {
        std::lock_guard guard(lock_);
        std::erase_if(tables_, [&](const RegisteredTable &table) { return table.owner == owner; });
    }

    std::optional<std::string> find_string(std::string_view module, UINT id) const
    {
        std::lock_guard guard(lock_);
        // String tables of all the module's registrations come before any RT_STRING block, and may
        // hold ids above max_string_id.
        for (const RegisteredTable &table : of_module(module)) {
            auto found = std::ranges::find(table.strings, id, &StringResource::id);
            if (found != table.strings.end())
                return std::string{found->text};
        }
        // Without this the block number would wrap in a WORD: id 0x100000 gives 65537, which would
        // be taken as block 1.
        if (id > max_string_id)
            return std::nullopt;
        // Goes to find_locked because lock_ is already held and a std::mutex cannot be locked
        // twice by one thread; find would do just that.
        const ResourceEntry *block =
            find_locked(module, {rt_string, {}}, {static_cast<WORD>(id / strings_per_block + 1), {}}, lang_neutral);
        if (!block)
            return std::nullopt;
        return string_in_block(block->bytes, id % strings_per_block);
    }

    const ResourceEntry *find(std::string_view module, const ResourceId &type, const ResourceId &name,
                              WORD language) const
    {
        std::lock_guard guard(lock_);
        return find_locked(module, type, name, language);
    }

    std::vector<ResourceId> names(std::string_view module, const ResourceId &type) const
    {
        std::lock_guard guard(lock_);
        std::vector<ResourceId> names;
        for (const RegisteredTable &table : of_module(module))
            for (const ResourceEntry &entry : table.resources)
                if (same_resource_id(entry.type, type) &&
                    std::ranges::none_of(names, [&](const ResourceId &seen) { return same_resource_id(seen, entry.name); }))
                    names.push_back(entry.name);
        return names;
    }

private:
    // Call with lock_ held. The tables are copied but their spans are not deep copies, so an
    // entry's address taken through a copy outlives the returned vector.
    std::vector<RegisteredTable> of_module(std::string_view module) const
    {
        std::vector<RegisteredTable> tables;
        std::ranges::copy_if(tables_, std::back_inserter(tables),
                             [&](const RegisteredTable &table) { return same_name_without_case(table.module, module); });
        return tables;
    }

    // Best first: the language asked for, one of its primary language, a neutral one.
    const ResourceEntry *find_locked(std::string_view module, const ResourceId &type, const ResourceId &name,
                                     WORD language) const
    {
        const ResourceEntry *best = nullptr;
        int best_rank = 0;
        for (const RegisteredTable &table : of_module(module)) {
            for (const ResourceEntry &entry : table.resources) {
                if (!same_resource_id(entry.type, type) || !same_resource_id(entry.name, name))
                    continue;
                // Asked for 0x0409, an entry in 0x0409 ranks 3, one in 0x0809 ranks 2 (both have
                // primary language 9), a neutral one 1, and 0x0407 ranks 0 and is never taken.
                int rank = language == lang_neutral || entry.language == language                              ? 3
                           : (entry.language & primary_language_mask) == (language & primary_language_mask) ? 2
                           : entry.language == lang_neutral                                                  ? 1
                                                                                                             : 0;
                // Strictly greater, so among equals the first registered wins, and a rank of 0
                // never replaces the null result.
                if (rank > best_rank) {
                    best = &entry;
                    best_rank = rank;
                }
            }
        }
        return best;
    }

    mutable std::mutex lock_;
    std::vector<RegisteredTable> tables_; // guarded by lock_
};

} // namespace

bool same_resource_id(const ResourceId &a, const ResourceId &b)
{
    // Texts count only when both numbers are 0; with equal non-zero numbers they are ignored.
    return a.number == b.number && (a.number != 0 || same_name_without_case(a.text, b.text));
}

ResourceTableRegistration::ResourceTableRegistration(std::string_view module, std::span<const StringResource> strings,
                                                     std::span<const ResourceEntry> resources)
    : module_(module), strings_(strings), resources_(resources)
{
    // The table keeps `this` and the spans as given, so the caller's arrays must outlive this
    // object.
    ResourceTables::instance().add({this, module_, strings_, resources_});
}

ResourceTableRegistration::~ResourceTableRegistration()
{
    ResourceTables::instance().remove(this);
}

std::optional<std::string> find_string_resource(HMODULE module, UINT id)
{
    std::optional<std::string_view> name = module_name(module);
    if (!name)
        return std::nullopt;
    return ResourceTables::instance().find_string(*name, id);
}

const ResourceEntry *find_resource(HMODULE module, const ResourceId &type, const ResourceId &name, WORD language)
{
    std::optional<std::string_view> module_text = module_name(module);
    if (!module_text)
        return nullptr;
    return ResourceTables::instance().find(*module_text, type, name, language);
}

std::vector<ResourceId> resource_names(HMODULE module, const ResourceId &type)
{
    std::optional<std::string_view> module_text = module_name(module);
    if (!module_text)
        return {};
    return ResourceTables::instance().names(*module_text, type);
}

} // namespace win32
