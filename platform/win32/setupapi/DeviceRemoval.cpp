// Taking a device out of the machine: every volume on the disks below it is locked, dismounted
// and its disk pulled out; a volume that cannot be locked, because a handle is open on it,
// vetoes the removal and the device stays.
#include "win32/KernelPort.h"
#include "win32/setupapi/DeviceNodes.h"

#include "host/common/Utf16.h"

#include <cfgmgr32.h>
#include <winioctl.h>
#include <winnt.h>

#include <cstring>
#include <set>
#include <utility>

using namespace win32::setupapi;

namespace {

// Why a removal was refused and by which node. remove_subtree fills it only when it returns
// CR_REMOVE_VETOED.
struct Veto {
    PNP_VETO_TYPE type = PNP_VetoTypeUnknown;
    std::string name;
};

// The disks a removal takes: the node's own, and those of the nodes below it.
std::set<std::pair<ULONG, bool>> disks_below(const host::DeviceTree &tree, int index)
{
    // A disk is known by its number together with the floppy flag, so disk 0 and floppy 0 stay
    // apart. Being a set, it holds a disk once even when several nodes below lie on it.
    std::set<std::pair<ULONG, bool>> disks;
    const host::DeviceNode &node = tree.nodes[index];
    if (node.disk)
        disks.emplace(node.disk->number, node.disk->floppy);
    for (int child : node.children)
        disks.merge(disks_below(tree, child));
    return disks;
}

// Locked volumes, unlocked and closed when the removal is over.
class LockedVolumes {
public:
    // Keeps only a reference, so the kernel services must outlive this object. In remove_subtree
    // the port is declared first and therefore destroyed last.
    explicit LockedVolumes(host::KernelServices &kernel) : kernel_(kernel) {}
    ~LockedVolumes()
    {
        for (host::KernelHandle handle : handles_)
            kernel_.close(handle);
    }
    LockedVolumes(const LockedVolumes &) = delete;
    LockedVolumes &operator=(const LockedVolumes &) = delete;

    bool lock(const std::u16string &drive)
    {
        host::CreateFileRequest request{u"\\??\\" + drive, GENERIC_READ | GENERIC_WRITE, 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, 0};
        auto opened = kernel_.create_file(request);
        if (!opened)
            return false;
        // Stored before the lock is tried, so the destructor closes the handle even when locking
        // fails.
        handles_.push_back(opened.value().handle);
        return NT_SUCCESS(kernel_.file_system_control(opened.value().handle, FSCTL_LOCK_VOLUME, {}, 0).status);
    }

    // To be called only once every volume has been locked, so that a veto leaves none of them
    // dismounted.
    void dismount_all()
    {
        for (host::KernelHandle handle : handles_)
            kernel_.file_system_control(handle, FSCTL_DISMOUNT_VOLUME, {}, 0);
    }

private:
    host::KernelServices &kernel_;
    std::vector<host::KernelHandle> handles_;
};

CONFIGRET remove_subtree(DEVINST handle, Veto &veto)
{
    auto port = win32::kernel_port();
    if (!port)
        return CR_FAILURE;
    // The tree is read through the same port that later locks the volumes and detaches the disks.
    host::KernelServices &kernel = port->kernel();
    host::DeviceTree tree = host::read_device_tree(kernel);
    NodeLookup found = find_node(tree, handle);
    if (found.result != CR_SUCCESS)
        return found.result;
    auto disks = disks_below(tree, found.index);
    if (disks.empty()) {
        // The buses and the root are part of the machine.
        veto = {PNP_VetoNonDisableable, tree.nodes[found.index].instance_id};
        return CR_REMOVE_VETOED;
    }
    LockedVolumes locked(kernel);
    // All nodes are searched, not just those below the device, because a volume is matched by the
    // disk it lies on and not by its place in the tree.
    for (const host::DeviceNode &node : tree.nodes) {
        if (node.drive.empty() || !node.disk || !disks.count({node.disk->number, node.disk->floppy}))
            continue;
        // A failure to open the volume counts as a veto too. Returning here destroys `locked`,
        // which closes the volumes locked so far, and no disk has been touched yet.
        if (!locked.lock(node.drive)) {
            veto = {PNP_VetoOutstandingOpen, node.instance_id};
            return CR_REMOVE_VETOED;
        }
    }
    locked.dismount_all();
    // The volumes are still held locked while the disks are pulled out. The first disk that fails
    // ends the loop with CR_FAILURE, and those already detached stay out.
    for (const auto &[number, floppy] : disks)
        if (!NT_SUCCESS(kernel.detach_disk(number, floppy)))
            return CR_FAILURE;
    return CR_SUCCESS;
}

void give_veto_name(const std::string &name, LPSTR buffer, ULONG length)
{
    if (!buffer || length == 0)
        return;
    // One place is kept for the terminator, so the name is cut rather than refused: ABCDE in a
    // buffer of 4 becomes ABC.
    std::size_t copied = std::min<std::size_t>(name.size(), length - 1);
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
}

void give_veto_name(const std::string &name, LPWSTR buffer, ULONG length)
{
    if (!buffer || length == 0)
        return;
    std::u16string wide = host::utf16_of(name);
    // `length` counts characters, not bytes, hence the multiplication by sizeof(WCHAR) in the
    // copy.
    std::size_t copied = std::min<std::size_t>(wide.size(), length - 1);
    std::memcpy(buffer, wide.data(), copied * sizeof(WCHAR));
    buffer[copied] = u'\0';
}

// Shared by the four exported calls, so ejecting and removing do the same work; Char selects the
// narrow or wide give_veto_name. Both outputs are optional and are reset before the flags are
// checked, so they hold veto details only after CR_REMOVE_VETOED.
template <typename Char>
CONFIGRET remove_with_veto(DEVINST handle, PPNP_VETO_TYPE veto_type, Char *veto_name, ULONG name_length, ULONG flags)
{
    if (veto_type)
        *veto_type = PNP_VetoTypeUnknown;
    if (veto_name && name_length)
        veto_name[0] = 0;
    if (flags != 0)
        return CR_INVALID_FLAG;
    Veto veto;
    CONFIGRET result = remove_subtree(handle, veto);
    if (result == CR_REMOVE_VETOED) {
        if (veto_type)
            *veto_type = veto.type;
        give_veto_name(veto.name, veto_name, name_length);
    }
    return result;
}

} // namespace

CONFIGRET WINAPI CM_Request_Device_EjectA(DEVINST dnDevInst, PPNP_VETO_TYPE pVetoType, LPSTR pszVetoName,
                                          ULONG ulNameLength, ULONG ulFlags)
{
    return remove_with_veto(dnDevInst, pVetoType, pszVetoName, ulNameLength, ulFlags);
}

CONFIGRET WINAPI CM_Request_Device_EjectW(DEVINST dnDevInst, PPNP_VETO_TYPE pVetoType, LPWSTR pszVetoName,
                                          ULONG ulNameLength, ULONG ulFlags)
{
    return remove_with_veto(dnDevInst, pVetoType, pszVetoName, ulNameLength, ulFlags);
}

CONFIGRET WINAPI CM_Query_And_Remove_SubTreeA(DEVINST dnAncestor, PPNP_VETO_TYPE pVetoType, LPSTR pszVetoName,
                                              ULONG ulNameLength, ULONG ulFlags)
{
    return remove_with_veto(dnAncestor, pVetoType, pszVetoName, ulNameLength, ulFlags);
}

CONFIGRET WINAPI CM_Query_And_Remove_SubTreeW(DEVINST dnAncestor, PPNP_VETO_TYPE pVetoType, LPWSTR pszVetoName,
                                              ULONG ulNameLength, ULONG ulFlags)
{
    return remove_with_veto(dnAncestor, pVetoType, pszVetoName, ulNameLength, ulFlags);
}
