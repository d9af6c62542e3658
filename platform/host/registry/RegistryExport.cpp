/*
 * Writes registry keys out as REGEDIT4 text, reaching them only through RegistryControl's calls.
 * export_registry starts the text and passes each requested root or path to list_spec, which opens
 * the key and hands it to list_key. That function appends the key's values and then recurses into
 * its subkeys, all into one shared string. Handles opened on the way are closed by the function
 * that opened them.
 */
#include "host/registry/RegistryExport.h"

#include "host/registry/RegistryTree.h"

#include <winerror.h>
#include <winreg.h>

#include <cstdio>
#include <cstring>

namespace host {
namespace {

// No blank line is needed here, because list_key starts every key with one.
constexpr const char *listing_header = "REGEDIT4\n";

struct RootName {
    const char *short_name;
    const char *long_name;
    RegistryHandle handle;
};

// The names are in upper case because root_named compares them with the folded form of what was
// asked for; a new entry in lower case would not be matched.
constexpr RootName roots[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE", registry_root::local_machine},
    {"HKCU", "HKEY_CURRENT_USER", registry_root::current_user},
    {"HKCR", "HKEY_CLASSES_ROOT", registry_root::classes_root},
    {"HKU", "HKEY_USERS", registry_root::users},
};

// Puts a backslash before each quote and backslash, so C:\a comes out as "C:\\a" with its quotes.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string hex_list(std::span<const std::byte> data)
{
    std::string out;
    // Room for the two digits and the NUL that snprintf adds.
    char digits[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::snprintf(digits, sizeof(digits), "%02x", static_cast<unsigned>(data[i]));
        if (i)
            out += ',';
        out += digits;
    }
    return out;
}

// Text shows as text when it is one string: no NUL but a final one, nothing a line could not hold.
bool reads_as_text(std::span<const std::byte> data)
{
    for (std::size_t i = 0; i < data.size(); ++i) {
        auto c = static_cast<unsigned char>(data[i]);
        bool last = i + 1 == data.size();
        if ((c == 0 && !last) || c == '\n' || c == '\r')
            return false;
    }
    return true;
}

std::string data_text(const RegistryValue &value)
{
    const auto &data = value.data;
    // A REG_SZ that fails the test falls through to the last line and is listed as hex(1): with
    // its bytes, so a NUL inside it is not lost.
    if (value.type == REG_SZ && reads_as_text(data)) {
        std::string text(reinterpret_cast<const char *>(data.data()), data.size());
        // The stored terminator is not part of the shown text: bytes 61 62 00 give "ab", and so do
        // 61 62 without it.
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        return quoted(text);
    }
    // Only a full four bytes can be shown as a number, so 10 becomes dword:0000000a. A REG_DWORD
    // of another size is listed as hex(4): instead.
    if (value.type == REG_DWORD && data.size() == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, data.data(), sizeof(number));
        char digits[16];
        std::snprintf(digits, sizeof(digits), "dword:%08x", static_cast<unsigned>(number));
        return digits;
    }
    if (value.type == REG_BINARY)
        return "hex:" + hex_list(data);
    return "hex(" + std::to_string(value.type) + "):" + hex_list(data);
}

void list_key(RegistryControl &registry, RegistryHandle key, const std::string &name, std::string &out)
{
    out += "\n[" + name + "]\n";
    // There is no count to ask for: the index rises until the call fails, and any failure ends the
    // list. Values must come before subkeys, since a value line belongs to the last heading
    // written.
    for (DWORD i = 0;; ++i) {
        auto value = registry.enum_value(key, i);
        if (!value)
            break;
        out += (value.value().name.empty() ? std::string("@") : quoted(value.value().name)) + "=" +
               data_text(value.value().value) + "\n";
    }
    for (DWORD i = 0;; ++i) {
        auto subkey = registry.enum_key(key, i);
        if (!subkey)
            break;
        auto opened = registry.open_key(key, subkey.value().name, KEY_READ);
        // A subkey that cannot be opened is left out with everything below it, and the listing
        // goes on.
        if (!opened)
            continue;
        list_key(registry, opened.value(), name + "\\" + subkey.value().name, out);
        // Closed as soon as its subtree is done, so the handles held at one time grow with the
        // depth of the tree, not with its number of keys.
        registry.close_key(opened.value());
    }
}

const RootName *root_named(std::string_view name)
{
    std::string wanted = registry::folded(name);
    for (const RootName &root : roots)
        if (wanted == root.short_name || wanted == root.long_name)
            return &root;
    return nullptr;
}

DWORD list_spec(RegistryControl &registry, std::string_view spec, std::string &out)
{
    // Without a backslash `split` is npos: substr then takes the whole spec as the root's name,
    // and the path stays empty, which opens the root itself.
    std::size_t split = spec.find('\\');
    const RootName *root = root_named(spec.substr(0, split));
    if (!root)
        return ERROR_BADKEY;
    std::string path(split == std::string_view::npos ? std::string_view() : spec.substr(split + 1));
    auto key = registry.open_key(root->handle, path, KEY_READ);
    if (!key)
        return key.error();
    // The heading has the root's long name even when the short one was given, while the path keeps
    // the caller's spelling: hkcu\software is listed as HKEY_CURRENT_USER\software.
    list_key(registry, key.value(), path.empty() ? root->long_name : std::string(root->long_name) + "\\" + path, out);
    registry.close_key(key.value());
    return ERROR_SUCCESS;
}

} // namespace

// The first spec that fails ends the export with its error, and what was listed before it is
// discarded.
WinResult<std::string> export_registry(RegistryControl &registry, std::string_view spec)
{
    std::string out = listing_header;
    for (std::string_view one : spec.empty() ? std::vector<std::string_view>{"HKLM", "HKCU"}
                                             : std::vector<std::string_view>{spec})
        if (DWORD error = list_spec(registry, one, out); error != ERROR_SUCCESS)
            return platform::fail(error);
    return out;
}

} // namespace host
