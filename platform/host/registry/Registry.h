// The machine's registry: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER kept in the machine's
// registry/ folder, HKEY_USERS holding the user's hive beside ".DEFAULT", and HKEY_CLASSES_ROOT
// composed of HKCU\Software\Classes over HKLM\Software\Classes. Every change is written to its
// hive's file before the call returns, and is in effect only once written: a change that cannot be
// saved is undone and its call fails. One lives in the kernel host; a test process may hold one.
#pragma once

#include "host/registry/RegistryControl.h"
#include "host/registry/RegistryTree.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host {

class Registry final : public RegistryControl {
public:
    // `folder` keeps the hives; an empty path keeps them in memory only. A user who is not an
    // `administrator` may read the machine's keys but not change them.
    Registry(std::filesystem::path folder, bool administrator);

    KORV_REGISTRY_CONTROL_OVERRIDES

    std::size_t open_handles() const;
    // What loading the hives had to say: a damaged hive kept aside and what was loaded instead.
    const std::vector<std::string> &load_warnings() const { return warnings_; }

    // The same registry with the rights of the system itself, which keeps the machine's own
    // values (those of its devices) whoever the user is.
    RegistryControl &as_system() { return system_; }

private:
    enum class Hive { machine, user, users };
    using Path = std::vector<std::string>;
    using KeyPtr = std::shared_ptr<registry::Key>;

    // What a handle names: a key of one hive, or a place in the composed classes tree.
    struct View {
        Hive hive = Hive::machine;
        bool classes = false;
        Path path; // from the hive's root, or below Software\Classes
        KeyPtr key; // a hive's key; null in a classes view
        DWORD granted = 0;
    };
    // The two keys behind a place in the classes tree; the user's wins where both have it.
    struct ClassKeys {
        KeyPtr user, machine;
        const KeyPtr &first() const { return user ? user : machine; }
    };

    WinResult<View> view_of(RegistryHandle handle) const;
    // The view of an open key, refused unless `right` was granted through it.
    WinResult<View> view_granting(RegistryHandle handle, DWORD right) const;
    // The same, with the key the view names now, which must still exist.
    struct GrantedKey {
        View view;
        KeyPtr key;
    };
    WinResult<GrantedKey> key_granting(RegistryHandle handle, DWORD right) const;
    // A path below an open key that still exists: that key's view and the path's.
    struct Below {
        View parent;
        View view;
    };
    WinResult<Below> resolve_below(RegistryHandle parent, std::string_view path) const;
    // The view a path below `parent` names, whether or not its key exists yet.
    View below(const View &parent, const Path &parts) const;
    KeyPtr root_of(Hive hive) const;
    KeyPtr key_of(const View &view) const;
    ClassKeys class_keys(const Path &path) const;
    Hive hive_for_new_class(const Path &path) const;
    WinResult<KeyPtr> existing(const View &view) const;
    // Where a change through `view` goes: a hive's key, the user's class key when there is one.
    WinResult<std::pair<Hive, KeyPtr>> target(const View &view) const;
    // Where a change of a value through an open key goes, the key's right to set values checked.
    struct ValueTarget {
        View view;
        Hive hive;
        KeyPtr key;
    };
    WinResult<ValueTarget> value_target(RegistryHandle handle) const;
    bool may_change(Hive hive) const;
    KeyPtr load(const char *file);
    DWORD save(Hive hive);
    // Saves the hive after `changed` was changed; when that fails, `changed` is put back as it was
    // `before`, so neither memory nor file holds the change.
    DWORD save_or_undo(Hive hive, const KeyPtr &changed, registry::Key before);
    RegistryHandle insert(View view);

    // Every call made through it runs with the system's rights.
    class SystemView final : public RegistryControl {
    public:
        explicit SystemView(Registry &registry) : registry_(registry) {}
        KORV_REGISTRY_CONTROL_OVERRIDES

    private:
        Registry &registry_;
    };

    const std::filesystem::path folder_;
    const bool administrator_;
    SystemView system_{*this};
    mutable std::mutex lock_;
    KeyPtr machine_, user_, users_;
    std::map<RegistryHandle, View> handles_;
    std::vector<std::string> warnings_;
    RegistryHandle next_handle_ = 4;
};

} // namespace host
