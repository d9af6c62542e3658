#pragma once

#include "nt/fs/common/Completion.h"
#include "nt/fs/common/VolumeShell.h"
#include "nt/rtl/Upcase.h"

#include <ntifs.h>

#include <memory>
#include <string>
#include <type_traits>

namespace nt::fs::common {

// The rights that write a file's data.
constexpr ACCESS_MASK data_write_rights = FILE_WRITE_DATA | FILE_APPEND_DATA;

// Whether the create's disposition replaces the file that is there.
inline bool replaces(const CreateRequest &request)
{
    return request.disposition == FILE_OVERWRITE || request.disposition == FILE_OVERWRITE_IF ||
           request.disposition == FILE_SUPERSEDE;
}

// What a create may do to a name that is there: FILE_CREATE collides, the directory options are
// to match what the name is, a directory is never replaced, and a read-only file opens for no
// writing, replacement or deletion.
inline Result<void> check_existing(const CreateRequest &request, bool directory, bool read_only)
{
    if (request.disposition == FILE_CREATE)
        return fail(STATUS_OBJECT_NAME_COLLISION);
    if ((request.options & FILE_DIRECTORY_FILE) && !directory)
        return fail(STATUS_NOT_A_DIRECTORY);
    if ((request.options & FILE_NON_DIRECTORY_FILE) && directory)
        return fail(STATUS_FILE_IS_A_DIRECTORY);
    if (replaces(request) && directory)
        return fail(STATUS_FILE_IS_A_DIRECTORY);
    if (read_only && ((request.access & data_write_rights) || replaces(request) || (request.options & FILE_DELETE_ON_CLOSE)))
        return fail(STATUS_ACCESS_DENIED);
    return {};
}

// The open of a file object and its node: neither for one the volume's opens do not know, no
// node for an open of the volume itself.
template <class Open, class Node>
struct Opened {
    Open *open = nullptr;
    Node *node = nullptr;
};

template <class Opens>
auto opened(Opens &opens, PFILE_OBJECT file)
{
    using Open = typename Opens::mapped_type::element_type;
    using Found = Opened<Open, std::remove_pointer_t<decltype(Open::node)>>;
    auto found = opens.find(file);
    if (found == opens.end())
        return Found{};
    return Found{found->second.get(), found->second->node};
}

// The path a create names below the volume: its name, after the related open's path when it is
// relative to one (a related open the volume does not know counts as its root).
inline std::u16string path_of_create(PFILE_OBJECT file, const std::u16string *related_path)
{
    std::u16string name(rtl::view_of(file->FileName));
    if (!file->RelatedFileObject)
        return name;
    std::u16string base = related_path ? *related_path : u"";
    if (name.empty())
        return base;
    return base + u"\\" + name;
}

// The last handle of an open went: the open lets go of its node and of the node's share access,
// a delete-on-close marks the node for deletion (never the root's), and once no open holds the
// node any more it is handed to last_gone and forgotten. The opens map file objects to opens with
// a node, delete_on_close; the nodes map keys to nodes with a key, share, opens, delete_pending
// and is_root.
template <class Opens, class Nodes, class LastGone>
void release_node(Opens &opens, Nodes &nodes, PFILE_OBJECT file, LastGone last_gone)
{
    auto found = opens.find(file);
    if (found == opens.end() || !found->second->node)
        return;
    auto &open = *found->second;
    auto &node = *open.node;
    open.node = nullptr;
    IoRemoveShareAccess(file, &node.share);
    if (open.delete_on_close && !node.is_root)
        node.delete_pending = true;
    if (--node.opens == 0) {
        auto key = node.key;
        last_gone(node);
        nodes.erase(key);
    }
}

// Gives a create its open of the node at key, which the volume's nodes hold: a node that was there
// (information FILE_OPENED) is shared first and then given to open_existing, which says what the
// disposition does to it and gives the create's information value. A node no open holds is
// forgotten when the create fails. The new open is FsContext2 and the node FsContext.
template <class Volume, class Key, class OpenExisting>
NTSTATUS hold_node(Volume &volume, const Key &key, PIRP irp, const CreateRequest &request, ULONG_PTR information,
                   std::u16string path, OpenExisting open_existing)
{
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    auto &node = *volume.nodes.at(key);
    auto forget = [&] {
        if (node.opens == 0)
            volume.nodes.erase(key);
    };
    if (information == FILE_OPENED) {
        // Sharing is decided before anything of the file changes.
        NTSTATUS shared = IoCheckShareAccess(request.access, request.share, file, &node.share, FALSE);
        if (!NT_SUCCESS(shared)) {
            forget();
            return complete(irp, shared);
        }
        auto opened = open_existing(node);
        if (!opened) {
            forget();
            return complete(irp, opened.error());
        }
        information = *opened;
    }
    // A node other handles hold keeps their sharing: this open is added to it.
    if (node.opens)
        IoUpdateShareAccess(file, &node.share);
    else
        IoSetShareAccess(request.access, request.share, file, &node.share);
    ++node.opens;
    auto open = std::make_unique<typename decltype(volume.opens)::mapped_type::element_type>();
    open->node = &node;
    open->access = request.access;
    open->delete_on_close = request.options & FILE_DELETE_ON_CLOSE;
    open->path = std::move(path);
    file->FsContext = &node;
    file->FsContext2 = open.get();
    volume.opens.emplace(file, std::move(open));
    return complete(irp, STATUS_SUCCESS, information);
}

} // namespace nt::fs::common
