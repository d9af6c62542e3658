// SHChangeNotify: the shell's change notification, given to every program of the machine that
// registered for it (ShellChangeReceiver). Wide names travel in the ANSI code page, as paths do
// in the rest of the machine; the notification is delivered before the call returns, so the
// flush flags ask for nothing more.
#include "win32/KernelPort.h"

#include "host/common/Utf16.h"

#include <shlobj.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr std::size_t max_item_bytes = 32767 * 2;

std::string bytes_of(const void *data, std::size_t size)
{
    return std::string(static_cast<const char *>(data), size);
}

// An item id list, its terminating zero count included; none when it is malformed or runs past the bound.
std::optional<std::string> id_list_of(LPCVOID item)
{
    const auto *bytes = static_cast<const BYTE *>(item);
    std::size_t length = 0;
    while (true) {
        USHORT count = 0;
        std::memcpy(&count, bytes + length, sizeof(count));
        if (count == 0)
            return bytes_of(bytes, length + sizeof(count));
        if (count < sizeof(count))
            return std::nullopt;
        length += count;
        if (length + sizeof(count) > max_item_bytes)
            return std::nullopt;
    }
}

std::optional<std::string> wide_text_of(LPCVOID item)
{
    std::u16string_view text(static_cast<const char16_t *>(item));
    std::string narrow = host::utf8_of(text);
    return narrow.size() <= max_item_bytes ? std::optional(narrow) : std::nullopt;
}

std::optional<std::string> text_of(LPCVOID item)
{
    std::size_t length = strnlen(static_cast<const char *>(item), max_item_bytes + 1);
    return length <= max_item_bytes ? std::optional(bytes_of(item, length)) : std::nullopt;
}

// The item as it travels, and the kind it travels as; an absent item is empty.
std::optional<std::string> item_of(UINT kind, LPCVOID item)
{
    if (kind == SHCNF_DWORD) {
        auto number = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(item));
        return bytes_of(&number, sizeof(number));
    }
    if (!item)
        return std::string();
    switch (kind) {
    case SHCNF_IDLIST:
        return id_list_of(item);
    case SHCNF_PATHA:
    case SHCNF_PRINTERA:
        return text_of(item);
    case SHCNF_PATHW:
    case SHCNF_PRINTERW:
        return wide_text_of(item);
    default:
        return std::nullopt;
    }
}

UINT travelling_kind(UINT kind)
{
    return kind == SHCNF_PATHW ? SHCNF_PATHA : kind == SHCNF_PRINTERW ? SHCNF_PRINTERA : kind;
}

} // namespace

void WINAPI SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2)
{
    UINT kind = uFlags & SHCNF_TYPE;
    auto item1 = item_of(kind, dwItem1);
    auto item2 = item_of(kind, dwItem2);
    if (!item1 || !item2)
        return;
    auto port = win32::kernel_port();
    if (!port)
        return;
    port->broadcasts().notify_shell_change({wEventId, travelling_kind(kind), std::move(*item1), std::move(*item2)});
}
