/*
 * Finds a string by module handle and id in one process-wide list of registered tables. A
 * registration object adds its table on construction and removes it on destruction; a lookup turns
 * the handle into a module name, then scans the list in registration order. The list holds spans,
 * not copies of the entries, so each array must outlive its registration.
 */
#include "win32/user32/StringResources.h"
#include "win32/kernel32/Modules.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace win32 {
namespace {

char lower(char c)
{
    // Folds ASCII letters only, whatever the locale: 'K' becomes 'k', other characters pass
    // unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_module(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

struct RegisteredTable {
    std::string module;
    std::span<const StringResource> strings;
};

// Registrations run during static initialisation of every module, so the table is built on
// first use rather than being a namespace-scope object of this file.
class StringTables {
public:
    static StringTables &instance()
    {
        static StringTables tables;
        return tables;
    }

    void add(std::string_view module, std::span<const StringResource> strings)
    {
        std::lock_guard guard(lock_);
        tables_.push_back({std::string{module}, strings});
    }

    void remove(std::span<const StringResource> strings)
    {
        std::lock_guard guard(lock_);
        // The address of the first entry identifies a table, so removing one leaves the module's
        // other tables registered.
        std::erase_if(tables_, [&](const RegisteredTable &table) { return table.strings.data() == strings.data(); });
    }

    std::optional<std::string_view> find(std::string_view module, UINT id) const
    {
        std::lock_guard guard(lock_);
        for (const RegisteredTable &table : tables_) {
            if (!same_module(table.module, module))
                continue;
            // A miss goes on to the module's next table; for an id present in two tables, the
            // earlier registration wins.
            auto found = std::ranges::find(table.strings, id, &StringResource::id);
            if (found != table.strings.end())
                return found->text;
        }
        return std::nullopt;
    }

private:
    mutable std::mutex lock_;
    std::vector<RegisteredTable> tables_; // guarded by lock_
};

} // namespace

StringTableRegistration::StringTableRegistration(std::string_view module, std::span<const StringResource> strings)
    : module_(module), strings_(strings)
{
    StringTables::instance().add(module_, strings_);
}

StringTableRegistration::~StringTableRegistration()
{
    StringTables::instance().remove(strings_);
}

std::optional<std::string_view> find_string_resource(HMODULE module, UINT id)
{
    std::optional<std::string_view> name = module_name(module);
    if (!name)
        return std::nullopt;
    return StringTables::instance().find(*name, id);
}

} // namespace win32
