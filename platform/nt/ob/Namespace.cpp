/*
 * Keeps the tree of named objects and resolves paths through it. Directories map upcased names to
 * objects and own a reference to each, while the object's header points back to its directory and
 * keeps the name as given. A lookup walks from the root one component at a time and starts over
 * with a rewritten path when it meets a symbolic link. One non-recursive lock guards the tree, so
 * code that already holds it calls lookup_locked.
 */
#include "nt/ob/Namespace.h"

#include "nt/mm/Pool.h"
#include "nt/rtl/Upcase.h"

#include <new>

namespace nt::ob {
namespace {

constexpr ULONG directory_tag = mm::pool_tag("Dire");
constexpr ULONG link_tag = mm::pool_tag("Symb");
constexpr int max_link_hops = 32;
constexpr char16_t separator = u'\\';

// The body was built by placement new in pool memory, so its destructor has to be called by hand.
void delete_directory(void *body)
{
    static_cast<Directory *>(body)->~Directory();
}

void delete_link(void *body)
{
    static_cast<SymbolicLink *>(body)->~SymbolicLink();
}

ObjectRef make_directory()
{
    // Must-succeed allocation, so the result needs no null check. The reference that create
    // returns passes to the ObjectRef.
    void *body = create(&directory_type, sizeof(Directory), directory_tag, true);
    new (body) Directory;
    return ObjectRef::adopt(body);
}

} // namespace

_OBJECT_TYPE directory_type{"Directory", nullptr, delete_directory};
_OBJECT_TYPE symbolic_link_type{"SymbolicLink", nullptr, delete_link};

Directory::~Directory()
{
    for (auto &[key, body] : entries) {
        // Cleared before the reference is dropped, because that may free the header. An object
        // that survives then counts as unnamed, and a later remove does nothing.
        header_of(body)->directory = nullptr;
        dereference(body);
    }
}

Namespace::Namespace() : root_(make_directory())
{
    for (std::u16string_view name : {u"\\Device", u"\\Driver", u"\\FileSystem", u"\\GLOBAL??"}) {
        ObjectRef directory = make_directory();
        if (!insert(name, directory.get()))
            KeBugCheckEx(0x7D, 0, 0, 0, 0);
    }
    if (!create_link(u"\\??", u"\\GLOBAL??") || !create_link(u"\\DosDevices", u"\\??"))
        KeBugCheckEx(0x7D, 0, 0, 0, 0);
}

Namespace::~Namespace() = default;

Result<Namespace::Lookup> Namespace::lookup(std::u16string_view path, bool open_final_link)
{
    std::lock_guard guard(lock_);
    return lookup_locked(path, open_final_link);
}

Result<Namespace::Lookup> Namespace::lookup_locked(std::u16string_view input, bool open_final_link)
{
    std::u16string path(input);
    // Allows 32 links to be followed, the first pass being the path as given. A cycle of links
    // therefore ends in an error instead of looping forever.
    for (int hops = 0; hops <= max_link_hops; ++hops) {
        if (path.empty() || path[0] != separator)
            return fail(STATUS_OBJECT_PATH_SYNTAX_BAD);
        void *current = root_.get();
        std::size_t position = 1;
        bool reparsed = false;
        while (!reparsed) {
            if (position >= path.size())
                return Lookup{ObjectRef::share(current), {}};
            std::size_t end = path.find(separator, position);
            bool last = end == std::u16string::npos;
            std::u16string_view component = std::u16string_view(path).substr(position, last ? path.npos : end - position);
            if (component.empty())
                return fail(STATUS_OBJECT_NAME_INVALID);
            auto &entries = static_cast<Directory *>(current)->entries;
            auto found = entries.find(rtl::upcased(component));
            // The status tells a missing final name from a missing directory on the way; insert
            // relies on the difference.
            if (found == entries.end())
                return fail(last ? STATUS_OBJECT_NAME_NOT_FOUND : STATUS_OBJECT_PATH_NOT_FOUND);
            void *child = found->second;
            const _OBJECT_TYPE *type = type_of(child);
            // A link in the middle of a path is followed even with open_final_link, which spares
            // just the last component.
            if (type == &symbolic_link_type && !(last && open_final_link)) {
                // The tail is copied out before path is overwritten.
                std::u16string rest = last ? std::u16string() : path.substr(end);
                path = static_cast<SymbolicLink *>(child)->target + rest;
                reparsed = true;
            } else if (last) {
                return Lookup{ObjectRef::share(child), {}};
            } else if (type == &directory_type) {
                current = child;
                position = end + 1;
            } else if (type == &device_type) {
                // The namespace stops at a device; the rest of the path, with its leading
                // separator, is left for the caller.
                return Lookup{ObjectRef::share(child), path.substr(end)};
            } else {
                return fail(STATUS_OBJECT_PATH_NOT_FOUND);
            }
        }
    }
    return fail(STATUS_OBJECT_PATH_NOT_FOUND);
}

// Splits at the last separator: \Device\Foo gives parent \Device and name Foo. A path that ends in
// a separator is refused.
Result<void> Namespace::insert(std::u16string_view path, void *body)
{
    std::size_t split = path.rfind(separator);
    if (split == path.npos || split + 1 == path.size())
        return fail(STATUS_OBJECT_NAME_INVALID);
    std::u16string_view name = path.substr(split + 1);
    std::lock_guard guard(lock_);
    // For \Device the parent text is empty, which lookup_locked would reject as bad syntax, so the
    // root is used directly.
    Result<Lookup> parent = split == 0 ? Result<Lookup>(Lookup{ObjectRef::share(root_.get()), {}})
                                       : lookup_locked(path.substr(0, split), false);
    // The name missing here is the parent's, which to the caller of insert is a missing path.
    if (!parent)
        return fail(parent.error() == STATUS_OBJECT_NAME_NOT_FOUND ? STATUS_OBJECT_PATH_NOT_FOUND : parent.error());
    if (parent->object.type() != &directory_type || !parent->remaining.empty())
        return fail(STATUS_OBJECT_TYPE_MISMATCH);
    auto *directory = parent->object.as<Directory>();
    auto [where, inserted] = directory->entries.emplace(rtl::upcased(name), body);
    // Checked before the reference is taken and the header changed, so a collision leaves the
    // object as it was.
    if (!inserted)
        return fail(STATUS_OBJECT_NAME_COLLISION);
    reference(body);
    Header *header = header_of(body);
    header->directory = directory;
    header->name = name;
    return {};
}

void Namespace::remove(void *body)
{
    {
        std::lock_guard guard(lock_);
        Header *header = header_of(body);
        if (!header->directory)
            return;
        // The key is rebuilt from the name in the header, so that name must not change while the
        // object is in a directory.
        header->directory->entries.erase(rtl::upcased(header->name));
        header->directory = nullptr;
    }
    // Done after the lock is released: this may be the last reference, and the object's delete
    // callback could need the namespace.
    dereference(body);
}

// The caller's reference is separate from the namespace's, so dropping it leaves the directory in
// place. If the insertion fails, it is the sole reference and the directory is deleted.
Result<ObjectRef> Namespace::create_directory(std::u16string_view path)
{
    ObjectRef directory = make_directory();
    PLATFORM_TRY(insert(path, directory.get()));
    return directory;
}

Result<std::vector<std::u16string>> Namespace::list(std::u16string_view directory_path)
{
    std::lock_guard guard(lock_);
    auto found = lookup_locked(directory_path, false);
    if (!found)
        return fail(found.error());
    if (found->object.type() != &directory_type || !found->remaining.empty())
        return fail(STATUS_OBJECT_TYPE_MISMATCH);
    // Names come out in the order of their upcased keys, not in the order of insertion.
    std::vector<std::u16string> names;
    for (const auto &[key, body] : found->object.as<Directory>()->entries)
        names.push_back(header_of(body)->name);
    return names;
}

// The target is not checked, so a link may be made before the object it points to. After success
// the directory holds the sole reference, and remove deletes the link.
Result<void> Namespace::create_link(std::u16string_view path, std::u16string_view target)
{
    void *body = create(&symbolic_link_type, sizeof(SymbolicLink), link_tag);
    if (!body)
        return fail(STATUS_INSUFFICIENT_RESOURCES);
    new (body) SymbolicLink{std::u16string(target)};
    ObjectRef link = ObjectRef::adopt(body);
    return insert(path, link.get());
}

} // namespace nt::ob
