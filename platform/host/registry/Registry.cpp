/*
 * Holds the registry in memory as a machine tree and a user tree, each loaded from and saved to
 * its own hive file, and serves calls on them through numbered handles. A handle leads to a View,
 * which records the hive, the path, the rights granted at opening and, outside the classes root,
 * the key itself. Class views hold no key: they are looked up anew on each call, with the user's
 * Software\Classes laid over the machine's. Calls work under lock_, and a change that cannot be
 * saved is undone in memory.
 */
#include "host/registry/Registry.h"

#include "base/PrivateFiles.h"
#include "host/registry/RegistryHive.h"

#include <winerror.h>
#include <winreg.h>

#include <algorithm>

namespace host {
namespace {

using registry::Key;
using registry::folded;

constexpr const char *machine_hive_file = "HKLM.hive";
constexpr const char *user_hive_file = "HKCU.hive";
// HKEY_USERS shows the user's hive under the user's security identifier.
constexpr const char *user_sid = "S-1-5-21-1-1-1-1000";
constexpr const char *default_user = ".DEFAULT";
const std::vector<std::string> classes_key{"Software", "Classes"};
// The programs a log-on starts, machine-wide and the user's own.
const std::vector<std::string> run_key{"Software", "Microsoft", "Windows", "CurrentVersion", "Run"};

// create_key refuses any other bit. Of these, only REG_OPTION_VOLATILE changes what it does.
constexpr DWORD valid_create_options =
    REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK | REG_OPTION_BACKUP_RESTORE | REG_OPTION_OPEN_LINK;
// Asking for any of these makes open_key and create_key consult may_change, even if the handle is
// then only read from.
constexpr DWORD change_rights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// Generic rights stand for the key's specific ones; the 32/64-bit view flags name no right.
DWORD key_rights(DWORD access)
{
    // The generic bits are taken out here and put back below as specific rights, because later
    // checks test `granted` against bits such as KEY_SET_VALUE. GENERIC_READ | KEY_WOW64_64KEY,
    // for example, ends as plain KEY_READ.
    DWORD rights = access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED |
                              KEY_WOW64_32KEY | KEY_WOW64_64KEY);
    // MAXIMUM_ALLOWED counts as full access, which includes the change rights, so a request with
    // it is subject to may_change.
    if (access & (GENERIC_ALL | MAXIMUM_ALLOWED))
        rights |= KEY_ALL_ACCESS;
    if (access & GENERIC_READ)
        rights |= KEY_READ;
    if (access & GENERIC_WRITE)
        rights |= KEY_WRITE;
    if (access & GENERIC_EXECUTE)
        rights |= KEY_EXECUTE;
    return rights;
}

std::vector<std::string> joined(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    std::vector<std::string> path = a;
    path.insert(path.end(), b.begin(), b.end());
    return path;
}

// The map is keyed by the folded name, while the Subkey keeps the spelling given. An entry already
// there would be left in place and the returned key would hang from nothing, so callers first make
// sure the name is free.
std::shared_ptr<Key> make_key(const std::shared_ptr<Key> &parent, const std::string &name, bool is_volatile)
{
    auto key = std::make_shared<Key>();
    key->is_volatile = is_volatile;
    key->touch();
    parent->subkeys.emplace(folded(name), Key::Subkey{name, key});
    parent->touch();
    return key;
}

// Creates what is missing of `path` below `root`; Windows always has these keys.
void ensure_path(const std::shared_ptr<Key> &root, const std::vector<std::string> &path)
{
    std::shared_ptr<Key> key = root;
    for (const std::string &part : path) {
        // No save follows, so a key added here stays in memory until a later change saves the
        // hive.
        std::shared_ptr<Key> next = key->subkey(part);
        key = next ? next : make_key(key, part, false);
    }
}

} // namespace

Registry::Registry(std::filesystem::path folder, bool administrator)
    : folder_(std::move(folder)), administrator_(administrator)
{
    machine_ = load(machine_hive_file);
    user_ = load(user_hive_file);
    ensure_path(machine_, classes_key);
    ensure_path(user_, classes_key);
    ensure_path(machine_, run_key);
    ensure_path(user_, run_key);
    // This tree is built anew at each start and has no file. Since .DEFAULT is volatile,
    // create_key accepts only volatile keys below it.
    users_ = std::make_shared<Key>();
    make_key(users_, default_user, true);
    // The same Key object hangs here and in user_, so a change made through either root shows
    // through both.
    users_->subkeys.emplace(folded(user_sid), Key::Subkey{user_sid, user_});
}

Registry::KeyPtr Registry::load(const char *file)
{
    // Without a folder the registry lives in memory only: it starts empty, and save() succeeds
    // without writing.
    if (folder_.empty())
        return std::make_shared<Key>();
    registry::LoadedHive hive = registry::load_hive(folder_ / file);
    // A warning does not stop the start; it is kept, and the root that came with it is used.
    if (!hive.warning.empty())
        warnings_.push_back(std::move(hive.warning));
    return hive.root;
}

// Predefined roots are not in handles_, so they do not count.
std::size_t Registry::open_handles() const
{
    std::lock_guard guard(lock_);
    return handles_.size();
}

Registry::KeyPtr Registry::root_of(Hive hive) const
{
    switch (hive) {
    case Hive::machine:
        return machine_;
    case Hive::user:
        return user_;
    case Hive::users:
        break;
    }
    return users_;
}

WinResult<Registry::View> Registry::view_of(RegistryHandle handle) const
{
    // Predefined roots need no opening and carry full rights; the calls that change something
    // still ask may_change. The classes root has a null key because class_keys finds its keys by
    // path.
    switch (handle) {
    case registry_root::classes_root:
        return View{Hive::machine, true, {}, nullptr, KEY_ALL_ACCESS};
    case registry_root::local_machine:
        return View{Hive::machine, false, {}, machine_, KEY_ALL_ACCESS};
    case registry_root::current_user:
        return View{Hive::user, false, {}, user_, KEY_ALL_ACCESS};
    case registry_root::users:
        return View{Hive::users, false, {}, users_, KEY_ALL_ACCESS};
    default:
        break;
    }
    auto it = handles_.find(handle);
    if (it == handles_.end())
        return platform::fail<DWORD>(ERROR_INVALID_HANDLE);
    return it->second;
}

// The result has no key and no rights yet; open_key and create_key fill them in before the view is
// stored.
Registry::View Registry::below(const View &parent, const Path &parts) const
{
    View view{parent.hive, parent.classes, joined(parent.path, parts), nullptr, 0};
    // A path through the user's identifier is turned into one in the user's own hive:
    // HKEY_USERS\<sid>\Software becomes Software in Hive::user. Otherwise save() would take the
    // change for one in Hive::users and write nothing.
    if (view.hive == Hive::users && !view.path.empty() && folded(view.path.front()) == folded(user_sid)) {
        view.hive = Hive::user;
        view.path.erase(view.path.begin());
    }
    return view;
}

Registry::KeyPtr Registry::key_of(const View &view) const
{
    return registry::find_key(root_of(view.hive), view.path);
}

// Either pointer is null when that hive lacks the key.
Registry::ClassKeys Registry::class_keys(const Path &path) const
{
    Path full = joined(classes_key, path);
    return {registry::find_key(user_, full), registry::find_key(machine_, full)};
}

// A new class key goes where its nearest existing parent is, the user's first; a key that has
// no parent but the classes root goes to the machine.
Registry::Hive Registry::hive_for_new_class(const Path &path) const
{
    // The full path is not tried, as the caller has found it missing. For a\b\c the loop tries
    // a\b, then a; for a single part or an empty path it does not run.
    for (std::size_t length = path.size(); length-- > 1;) {
        ClassKeys parent = class_keys(Path(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(length)));
        if (parent.user)
            return Hive::user;
        if (parent.machine)
            return Hive::machine;
    }
    return Hive::machine;
}

WinResult<Registry::View> Registry::view_granting(RegistryHandle handle, DWORD right) const
{
    View view = PLATFORM_TRY(view_of(handle));
    // Rights were settled when the handle was opened. The test passes if any bit of `right` is
    // granted, so callers pass one right at a time.
    if (!(view.granted & right))
        return platform::fail<DWORD>(ERROR_ACCESS_DENIED);
    return view;
}

WinResult<Registry::GrantedKey> Registry::key_granting(RegistryHandle handle, DWORD right) const
{
    View view = PLATFORM_TRY(view_granting(handle, right));
    KeyPtr key = PLATFORM_TRY(existing(view));
    return GrantedKey{std::move(view), std::move(key)};
}

// Also tells which hive the write will land in, which the caller needs both for may_change and for
// saving.
WinResult<Registry::ValueTarget> Registry::value_target(RegistryHandle handle) const
{
    View view = PLATFORM_TRY(view_granting(handle, KEY_SET_VALUE));
    auto [hive, key] = PLATFORM_TRY(target(view));
    return ValueTarget{std::move(view), hive, std::move(key)};
}

WinResult<Registry::Below> Registry::resolve_below(RegistryHandle parent_handle, std::string_view path) const
{
    Path parts = PLATFORM_TRY(registry::split_key_path(path));
    // The new path is built from the parent's recorded path, not from its key object, so the
    // parent must be shown to exist first. Otherwise a handle to a deleted key would reach a new
    // key made later under the same name.
    View parent = PLATFORM_TRY(view_of(parent_handle));
    (void)PLATFORM_TRY(existing(parent));
    View view = below(parent, parts);
    return Below{std::move(parent), std::move(view)};
}

WinResult<Registry::KeyPtr> Registry::existing(const View &view) const
{
    // A handle's shared pointer keeps a deleted key's object alive, so the `deleted` flag is what
    // makes old handles fail.
    KeyPtr key = view.classes ? class_keys(view.path).first() : view.key;
    if (!key || key->deleted)
        return platform::fail<DWORD>(ERROR_KEY_DELETED);
    return key;
}

// For a class key in both hives the user's copy is chosen, so writes leave the machine's copy as
// it was.
WinResult<std::pair<Registry::Hive, Registry::KeyPtr>> Registry::target(const View &view) const
{
    if (!view.classes) {
        auto key = existing(view);
        if (!key)
            return platform::fail(key.error());
        return std::pair{view.hive, key.value()};
    }
    ClassKeys keys = class_keys(view.path);
    if (keys.user)
        return std::pair{Hive::user, keys.user};
    if (keys.machine)
        return std::pair{Hive::machine, keys.machine};
    return platform::fail<DWORD>(ERROR_KEY_DELETED);
}

DWORD Registry::save(Hive hive)
{
    // Changes under HKEY_USERS outside the user's own hive have no file to go to and count as
    // saved.
    if (folder_.empty() || hive == Hive::users)
        return ERROR_SUCCESS;
    platform::make_private_folders(folder_);
    bool saved = hive == Hive::machine ? registry::save_hive(*machine_, folder_ / machine_hive_file)
                                       : registry::save_hive(*user_, folder_ / user_hive_file);
    return saved ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// `before` is a copy of `changed` taken before the change. It shares the subkeys' objects, so the
// undo covers this key's values and list of subkeys but no edits inside existing subkeys.
// Assigning into the object, not replacing the pointer, keeps open handles on the same key.
DWORD Registry::save_or_undo(Hive hive, const KeyPtr &changed, registry::Key before)
{
    DWORD saved = save(hive);
    if (saved != ERROR_SUCCESS)
        *changed = std::move(before);
    return saved;
}

// Called with lock_ held, since it changes next_handle_ and handles_.
RegistryHandle Registry::insert(View view)
{
    // Multiples of four, as Windows numbers handles, far below the predefined keys' numbers.
    RegistryHandle handle = next_handle_;
    next_handle_ += 4;
    handles_.emplace(handle, std::move(view));
    return handle;
}

WinResult<RegistryHandle> Registry::open_key(RegistryHandle parent_handle, std::string_view path, DWORD access)
{
    std::lock_guard guard(lock_);
    auto resolved = resolve_below(parent_handle, path);
    if (!resolved)
        return platform::fail(resolved.error());
    View &view = resolved.value().view;
    view.granted = key_rights(access);
    bool changing = (view.granted & change_rights) != 0;
    if (view.classes) {
        ClassKeys keys = class_keys(view.path);
        if (!keys.first())
            return platform::fail<DWORD>(ERROR_FILE_NOT_FOUND);
        // If the user has a copy of the class key, changes go there, so the right to change the
        // machine's hive is not needed.
        if (changing && !keys.user && !may_change(Hive::machine))
            return platform::fail<DWORD>(ERROR_ACCESS_DENIED);
    } else {
        view.key = key_of(view);
        if (!view.key)
            return platform::fail<DWORD>(ERROR_FILE_NOT_FOUND);
        if (changing && !may_change(view.hive))
            return platform::fail<DWORD>(ERROR_ACCESS_DENIED);
    }
    return insert(std::move(view));
}

WinResult<CreatedKey> Registry::create_key(RegistryHandle parent_handle, std::string_view path, DWORD options,
                                           DWORD access)
{
    if (options & ~valid_create_options)
        return platform::fail<DWORD>(ERROR_INVALID_PARAMETER);
    std::lock_guard guard(lock_);
    auto resolved = resolve_below(parent_handle, path);
    if (!resolved)
        return platform::fail(resolved.error());
    const View &parent = resolved.value().parent;
    View &view = resolved.value().view;
    view.granted = key_rights(access);
    Hive hive = view.hive;
    Path hive_path = view.path;
    if (view.classes) {
        ClassKeys keys = class_keys(view.path);
        // An existing key is opened where it is, the user's copy first; only a missing one needs a
        // hive chosen for it.
        hive = keys.user ? Hive::user : keys.machine ? Hive::machine : hive_for_new_class(view.path);
        hive_path = joined(classes_key, view.path);
    }
    bool changing = (view.granted & change_rights) != 0;
    KeyPtr key = root_of(hive);
    std::size_t depth = 0;
    // Walks down as far as keys exist. For a\b\c with only a present, depth stops at 1 and `key`
    // is a; if depth reaches the full length, the key is merely opened.
    for (; depth < hive_path.size(); ++depth) {
        KeyPtr next = key->subkey(hive_path[depth]);
        if (!next)
            break;
        key = next;
    }
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    if (depth < hive_path.size()) {
        // The parent handle needs the right to create only when something is missing, so an
        // existing key opens without it.
        if (!(parent.granted & KEY_CREATE_SUB_KEY) || !may_change(hive))
            return platform::fail<DWORD>(ERROR_ACCESS_DENIED);
        bool is_volatile = (options & REG_OPTION_VOLATILE) != 0;
        // Checking the deepest existing key is enough, since the keys made below it all share one
        // volatility.
        if (key->is_volatile && !is_volatile)
            return platform::fail<DWORD>(ERROR_CHILD_MUST_BE_VOLATILE);
        KeyPtr existing_parent = key;
        // The new keys hang from this one key, so restoring it drops the whole chain at once if
        // the save fails.
        Key before = *existing_parent;
        for (; depth < hive_path.size(); ++depth)
            key = make_key(key, hive_path[depth], is_volatile);
        disposition = REG_CREATED_NEW_KEY;
        if (DWORD saved = save_or_undo(hive, existing_parent, std::move(before)); saved != ERROR_SUCCESS)
            return platform::fail(saved);
    } else if (changing && !may_change(hive)) {
        return platform::fail<DWORD>(ERROR_ACCESS_DENIED);
    }
    // A class view stays without a key, so that later calls see a copy added to or removed from
    // either hive.
    if (!view.classes)
        view.key = key;
    return CreatedKey{insert(std::move(view)), disposition};
}

WinResult<RegistryValue> Registry::query_value(RegistryHandle handle, std::string_view name)
{
    std::lock_guard guard(lock_);
    auto [view, key] = PLATFORM_TRY(key_granting(handle, KEY_QUERY_VALUE));
    const registry::Value *found = key->value(name);
    // A value missing from the user's copy is looked for in the machine's. If only one hive has
    // the key, `key` is already that copy and there is nowhere else to look.
    if (!found && view.classes) {
        ClassKeys keys = class_keys(view.path);
        if (keys.user && keys.machine)
            found = keys.machine->value(name);
    }
    if (!found)
        return platform::fail<DWORD>(ERROR_FILE_NOT_FOUND);
    return found->value;
}

DWORD Registry::set_value(RegistryHandle handle, std::string_view name, DWORD type, std::span<const std::byte> data)
{
    if (name.size() > max_value_name || data.size() > max_value_data)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard guard(lock_);
    auto place = value_target(handle);
    if (!place)
        return place.error();
    auto &[view, hive, key] = place.value();
    // Checked again at the write, because a class handle opened on the user's copy lands on the
    // machine's once the user's is gone.
    if (!may_change(hive))
        return ERROR_ACCESS_DENIED;
    RegistryValue value{type, {data.begin(), data.end()}};
    // Must be copied before the change, as save_or_undo puts this state back.
    Key before = *key;
    // An existing value keeps its place and the spelling of its name; only its type and data are
    // replaced.
    if (registry::Value *present = key->value(name))
        present->value = std::move(value);
    else
        key->values.push_back({std::string(name), std::move(value)});
    key->touch();
    return key->is_volatile ? ERROR_SUCCESS : save_or_undo(hive, key, std::move(before));
}

DWORD Registry::delete_value(RegistryHandle handle, std::string_view name)
{
    std::lock_guard guard(lock_);
    auto place = value_target(handle);
    if (!place)
        return place.error();
    // These names refer into `place`, so the switch to the machine's copy below also changes the
    // hive that is checked and saved.
    auto &[view, hive, key] = place.value();
    if (view.classes && !key->value(name)) {
        // Only the machine's class key has the value.
        ClassKeys keys = class_keys(view.path);
        if (keys.machine && keys.machine != key) {
            hive = Hive::machine;
            key = keys.machine;
        }
    }
    // Taken only after that switch, so that it refers to the values of the key finally chosen.
    auto &values = key->values;
    std::string wanted = folded(name);
    auto it = std::find_if(values.begin(), values.end(), [&](const registry::Value &v) { return folded(v.name) == wanted; });
    if (it == values.end())
        return ERROR_FILE_NOT_FOUND;
    // Comes after the search, so a missing value is reported as not found even to a caller who may
    // not change the hive.
    if (!may_change(hive))
        return ERROR_ACCESS_DENIED;
    Key before = *key;
    values.erase(it);
    key->touch();
    return key->is_volatile ? ERROR_SUCCESS : save_or_undo(hive, key, std::move(before));
}

DWORD Registry::delete_key(RegistryHandle parent_handle, std::string_view path)
{
    std::lock_guard guard(lock_);
    auto resolved = resolve_below(parent_handle, path);
    if (!resolved)
        return resolved.error();
    const View &view = resolved.value().view;
    Hive hive = view.hive;
    Path hive_path = view.path;
    if (view.classes) {
        ClassKeys keys = class_keys(view.path);
        if (!keys.first())
            return ERROR_FILE_NOT_FOUND;
        // One call removes one copy. If both hives have the key, the user's goes and the machine's
        // shows through until a second call.
        hive = keys.user ? Hive::user : Hive::machine;
        hive_path = joined(classes_key, view.path);
        // The classes root itself is no key of its own to delete.
        if (view.path.empty())
            return ERROR_ACCESS_DENIED;
    }
    if (hive_path.empty())
        return ERROR_ACCESS_DENIED;
    // hive_path is not empty here, so taking off its last part is valid; a single part leaves an
    // empty path.
    KeyPtr holder = registry::find_key(root_of(hive), Path(hive_path.begin(), hive_path.end() - 1));
    KeyPtr key = holder ? holder->subkey(hive_path.back()) : nullptr;
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    // A hive's root, the user's hive under HKEY_USERS, and a key that still has subkeys stay.
    if (key == user_ || key == machine_ || !key->subkeys.empty() || !may_change(hive))
        return ERROR_ACCESS_DENIED;
    Key before = *holder;
    holder->subkeys.erase(folded(hive_path.back()));
    holder->touch();
    if (!key->is_volatile)
        if (DWORD saved = save_or_undo(hive, holder, std::move(before)); saved != ERROR_SUCCESS)
            return saved;
    // Set only once the save has succeeded. After a failed save the key is back in its holder, and
    // a flag set earlier would make handles to it fail.
    key->deleted = true;
    return ERROR_SUCCESS;
}

WinResult<SubkeyEntry> Registry::enum_key(RegistryHandle handle, DWORD index)
{
    std::lock_guard guard(lock_);
    auto [view, key] = PLATFORM_TRY(key_granting(handle, KEY_ENUMERATE_SUB_KEYS));
    // Ordered by folded name, so an index means the same entry while the keys stay unchanged.
    // Adding or deleting a key between calls shifts the later ones.
    std::map<std::string, SubkeyEntry> merged;
    auto add = [&](const KeyPtr &from) {
        if (from)
            for (const auto &[name, subkey] : from->subkeys)
                merged.emplace(name, SubkeyEntry{subkey.name, subkey.key->last_write_time});
    };
    if (view.classes) {
        ClassKeys keys = class_keys(view.path);
        // The user's subkeys go in first, and emplace keeps the entry already there, so they win
        // where both hives have the name.
        add(keys.user);
        add(keys.machine);
    } else {
        add(key);
    }
    if (index >= merged.size())
        return platform::fail<DWORD>(ERROR_NO_MORE_ITEMS);
    return std::next(merged.begin(), index)->second;
}

WinResult<NamedValue> Registry::enum_value(RegistryHandle handle, DWORD index)
{
    std::lock_guard guard(lock_);
    auto [view, key] = PLATFORM_TRY(key_granting(handle, KEY_QUERY_VALUE));
    // The pointers hold only while lock_ is held; the chosen value is copied out before returning.
    std::vector<const registry::Value *> values;
    for (const registry::Value &v : key->values)
        values.push_back(&v);
    // The machine's values follow the user's, without those the user's copy overrides: a, b for
    // the user and b, c for the machine list as a, b, c.
    if (view.classes) {
        ClassKeys keys = class_keys(view.path);
        if (keys.user && keys.machine)
            for (const registry::Value &v : keys.machine->values)
                if (!keys.user->value(v.name))
                    values.push_back(&v);
    }
    if (index >= values.size())
        return platform::fail<DWORD>(ERROR_NO_MORE_ITEMS);
    return NamedValue{values[index]->name, values[index]->value};
}

DWORD Registry::close_key(RegistryHandle handle)
{
    // Predefined roots have no entry in handles_, so closing one changes nothing and it stays
    // usable.
    if (is_registry_root(handle))
        return ERROR_SUCCESS;
    std::lock_guard guard(lock_);
    // A handle that is unknown or already closed erases nothing and gets the error.
    return handles_.erase(handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace host
