/*
 * Keeps a stack of targets for a DOS name, the newest at the back, while the object namespace
 * holds a link to that newest one alone. Defining pushes a target, removing takes one out, and a
 * query reads the stack newest first. These calls hold lock_ and first reconcile the stack with
 * the real link, which other code may have changed. The namespace is altered before the new stack
 * is stored, so a failed change leaves the remembered targets as they were.
 */
#include "machine/DosDeviceLinks.h"

#include "machine/NtName.h"
#include "nt/Kernel.h"
#include "nt/rtl/Upcase.h"

#include <algorithm>

namespace machine {
namespace {

constexpr std::u16string_view global_directory = u"\\GLOBAL??";
constexpr std::size_t max_name_characters = 255;

std::u16string link_path(std::u16string_view name)
{
    return std::u16string(global_directory) + u"\\" + std::u16string(name);
}

// What \GLOBAL??\NAME names: the link's target, or nothing; `other` tells of a name held by an
// object that is not a link.
std::optional<std::u16string> link_target(std::u16string_view name, bool *other = nullptr)
{
    auto found = nt::Kernel::current().names().lookup(link_path(name), true);
    if (!found)
        return std::nullopt;
    if (found->object.type() != &nt::ob::symbolic_link_type) {
        if (other)
            *other = true;
        return std::nullopt;
    }
    return found->object.as<nt::ob::SymbolicLink>()->target;
}

NTSTATUS delete_link(std::u16string_view name)
{
    NtName path(link_path(name));
    return IoDeleteSymbolicLink(path.string());
}

NTSTATUS create_link(std::u16string_view name, std::u16string_view target)
{
    return nt::Kernel::current().names().create_link(link_path(name), target).error();
}

} // namespace

// A backslash would make the name a path into another directory. The limit counts UTF-16 units:
// 255 pass, 256 do not.
bool valid_dos_name(std::u16string_view name)
{
    return !name.empty() && name.size() <= max_name_characters && name.find(u'\\') == name.npos &&
           name.find(u'\0') == name.npos;
}

// Needs lock_ held. The real link wins: with {A, B} remembered, a link to B keeps the stack, a
// link to C makes it {C}, and no link empties it. An unknown name gains an empty entry here, and
// the upcased key lets c: and C: share one.
std::vector<std::u16string> &DosDeviceLinks::reconciled(std::u16string_view name)
{
    auto &stack = stacks_[nt::rtl::upcased(name)];
    auto current = link_target(name);
    if (!current)
        stack.clear();
    else if (stack.empty() || stack.back() != *current)
        stack = {*current};
    return stack;
}

// The link changes only when the newest target does; the older ones are remembered here alone.
NTSTATUS DosDeviceLinks::relink(std::u16string_view name, const std::vector<std::u16string> &before,
                                const std::vector<std::u16string> &after)
{
    // Taking A out of {A, B} leaves B newest, so the link is not touched and never briefly
    // disappears.
    if (!before.empty() && !after.empty() && before.back() == after.back())
        return STATUS_SUCCESS;
    // The old link has to go before the new one can take its name.
    if (!before.empty()) {
        NTSTATUS deleted = delete_link(name);
        if (!NT_SUCCESS(deleted))
            return deleted;
    }
    if (after.empty())
        return STATUS_SUCCESS;
    NTSTATUS created = create_link(name, after.back());
    // A link that cannot be made leaves the name as it was.
    if (!NT_SUCCESS(created) && !before.empty())
        (void)create_link(name, before.back());
    return created;
}

NTSTATUS DosDeviceLinks::define(std::u16string_view name, std::u16string_view target)
{
    if (!valid_dos_name(name))
        return STATUS_OBJECT_NAME_INVALID;
    if (target.empty() || !NtName::fits(target))
        return STATUS_OBJECT_PATH_SYNTAX_BAD;
    std::lock_guard guard(lock_);
    // This comes before reconciling, which would treat an object that is not a link as no link at
    // all and clear the stack.
    bool held_by_other = false;
    (void)link_target(name, &held_by_other);
    if (held_by_other)
        return STATUS_OBJECT_NAME_COLLISION;
    auto &stack = reconciled(name);
    // The change is made on a copy, because relink needs both the old and the new stack and may
    // fail.
    std::vector<std::u16string> after = stack;
    after.emplace_back(target);
    NTSTATUS status = relink(name, stack, after);
    if (NT_SUCCESS(status))
        stack = std::move(after);
    return status;
}

// Without exact_target the newest definition goes; with it, the newest one whose target matches
// exactly, case included.
NTSTATUS DosDeviceLinks::remove(std::u16string_view name, const std::u16string *exact_target)
{
    if (!valid_dos_name(name))
        return STATUS_OBJECT_NAME_INVALID;
    std::lock_guard guard(lock_);
    auto &stack = reconciled(name);
    auto victim = exact_target ? std::find(stack.rbegin(), stack.rend(), *exact_target) : stack.rbegin();
    if (victim == stack.rend()) {
        stacks_.erase(nt::rtl::upcased(name));
        return STATUS_OBJECT_NAME_NOT_FOUND;
    }
    std::vector<std::u16string> after = stack;
    // Turns the reverse position into a forward index: for B in {A, B, C} the distance to rend is
    // 2, so index 1 is erased.
    after.erase(after.begin() + (std::distance(victim, stack.rend()) - 1));
    NTSTATUS status = relink(name, stack, after);
    if (NT_SUCCESS(status))
        stack = std::move(after);
    // `stack` refers into the map, so it must not be used after this erase.
    if (stack.empty())
        stacks_.erase(nt::rtl::upcased(name));
    return status;
}

host::NtResult<std::vector<std::u16string>> DosDeviceLinks::query(std::u16string_view name)
{
    if (!valid_dos_name(name))
        return platform::fail(STATUS_OBJECT_NAME_INVALID);
    std::lock_guard guard(lock_);
    bool held_by_other = false;
    (void)link_target(name, &held_by_other);
    if (held_by_other)
        return platform::fail(STATUS_OBJECT_TYPE_MISMATCH);
    // Reconciling may just have added an empty entry, which is dropped again before reporting that
    // the name was not found.
    auto &stack = reconciled(name);
    if (stack.empty()) {
        stacks_.erase(nt::rtl::upcased(name));
        return platform::fail(STATUS_OBJECT_NAME_NOT_FOUND);
    }
    return std::vector<std::u16string>(stack.rbegin(), stack.rend());
}

host::NtResult<std::vector<std::u16string>> DosDeviceLinks::list()
{
    // Reads the namespace directory rather than stacks_, so names defined elsewhere are listed too
    // and lock_ is not taken.
    return PLATFORM_TRY(nt::Kernel::current().names().list(global_directory));
}

} // namespace machine
