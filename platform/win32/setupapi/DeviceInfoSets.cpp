// Device information sets of device interfaces: taken when the set is made, as Windows takes
// them, and kept until the set is destroyed.
#include "win32/setupapi/DeviceNodes.h"

#include <setupapi.h>
#include <storguids.h>
#include <winbase.h>
#include <winerror.h>
#include <winreg.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

using namespace win32::setupapi;

namespace {

// Setup classes of the devices that have interfaces.
constexpr GUID disk_drive_class{0x4d36e967, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
constexpr GUID volume_class{0x71a27cdd, 0x812a, 0x11d0, {0xbe, 0xc7, 0x08, 0x00, 0x2b, 0xe2, 0x09, 0x2f}};
constexpr GUID floppy_disk_class{0x4d36e980, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// One interface as it was when the set was made. The strings are copies, so the entry needs
// nothing from the tree it was read from.
struct InterfaceEntry {
    GUID class_guid;
    std::string path;
    std::string instance_id;
};

// The list is filled before the set gets its handle and does not change afterwards. Interface
// records rely on this, as they refer to entries by position.
struct DeviceInfoSet {
    std::vector<InterfaceEntry> interfaces;
};

// The sets of the process, each under its own address as the handle. Holding them by unique_ptr
// keeps that address fixed while the map grows and shrinks.
struct InfoSets {
    std::mutex lock;
    std::map<HDEVINFO, std::unique_ptr<DeviceInfoSet>> sets;
};

InfoSets &info_sets()
{
    static InfoSets instance;
    return instance;
}

// Sets the last error and returns FALSE, so that a check can end its function in one statement.
BOOL failure(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

bool has_prefix_ignoring_case(const std::string &text, const std::string &prefix)
{
    // The size is compared first because std::equal reads as many characters of `text` as the
    // prefix has.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // std::toupper is undefined for negative values other than EOF, and a plain char
               // above 127 may be negative, hence the casts.
               return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
}

// Any interface class other than volume and floppy counts as a disk drive.
GUID setup_class_of(const GUID &interface_class)
{
    if (interface_class == GUID_DEVINTERFACE_VOLUME)
        return volume_class;
    if (interface_class == GUID_DEVINTERFACE_FLOPPY)
        return floppy_disk_class;
    return disk_drive_class;
}

// Runs `use` on the set under the sets' lock; false when the handle names no set.
template <typename Use>
bool with_set(HDEVINFO handle, Use use)
{
    InfoSets &s = info_sets();
    // The lock is held while `use` runs, so the set cannot be destroyed under it. The mutex is not
    // recursive: `use` must not call with_set or any function here that takes this lock. It may
    // call handle_of_instance, whose own lock is then taken inside this one and never the other
    // way round.
    std::lock_guard guard(s.lock);
    auto found = s.sets.find(handle);
    if (found == s.sets.end())
        return false;
    use(*found->second);
    return true;
}

// The entry an interface record names: its Reserved field holds the entry's index plus one.
const InterfaceEntry *entry_of(const DeviceInfoSet &set, const SP_DEVICE_INTERFACE_DATA &data)
{
    // Zero means the record was not filled by an enumeration. Otherwise 1 to size is valid: in a
    // set of three, a Reserved of 3 names interfaces[2] and 4 names nothing.
    if (data.Reserved == 0 || data.Reserved > set.interfaces.size())
        return nullptr;
    return &set.interfaces[data.Reserved - 1];
}

// Leaves cbSize alone; the caller sets it, and it must be checked before this is called.
void fill_device_info(PSP_DEVINFO_DATA info, const InterfaceEntry &entry)
{
    info->ClassGuid = setup_class_of(entry.class_guid);
    info->DevInst = handle_of_instance(entry.instance_id);
    info->Reserved = 0;
}

} // namespace

// Takes the set from one reading of the device tree. Failure is INVALID_HANDLE_VALUE, not null. A
// search that matches nothing still gives a valid, empty set, whose enumeration ends at once with
// ERROR_NO_MORE_ITEMS.
HDEVINFO WINAPI SetupDiGetClassDevsA(const GUID *ClassGuid, PCSTR Enumerator, HWND, DWORD Flags)
{
    if (!(Flags & DIGCF_DEVICEINTERFACE)) {
        // Sets of setup classes are not kept by this machine; programs ask for interfaces.
        SetLastError(ERROR_INVALID_FLAGS);
        return INVALID_HANDLE_VALUE;
    }
    // With DIGCF_ALLCLASSES the class is not looked at and may be null; the `all ||` in the loop
    // below keeps a null ClassGuid from being read.
    bool all = (Flags & DIGCF_ALLCLASSES) != 0;
    if (!ClassGuid && !all) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto tree = current_device_tree();
    if (!tree) {
        SetLastError(ERROR_NOT_READY);
        return INVALID_HANDLE_VALUE;
    }
    auto set = std::make_unique<DeviceInfoSet>();
    std::string enumerator = Enumerator ? std::string(Enumerator) + "\\" : std::string();
    for (const host::DeviceNode &node : tree->nodes) {
        if (!enumerator.empty() && !has_prefix_ignoring_case(node.instance_id, enumerator))
            continue;
        for (const host::DeviceInterface &interface : node.interfaces)
            if (all || interface.class_guid == *ClassGuid)
                set->interfaces.push_back({interface.class_guid, host::interface_path(interface), node.instance_id});
    }
    // Taken before the move below, after which `set` is null. The lock is needed only for the
    // insertion, as no other thread knows the set yet.
    HDEVINFO handle = set.get();
    InfoSets &s = info_sets();
    std::lock_guard guard(s.lock);
    s.sets.emplace(handle, std::move(set));
    return handle;
}

BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                        const GUID *InterfaceClassGuid, DWORD MemberIndex,
                                        PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData)
{
    if (!InterfaceClassGuid || !DeviceInterfaceData)
        return failure(ERROR_INVALID_PARAMETER);
    // A wrong cbSize means the caller was built for another layout or never set the field, so
    // nothing is written to its structures.
    if (DeviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) ||
        (DeviceInfoData && DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)))
        return failure(ERROR_INVALID_USER_BUFFER);
    DWORD error = ERROR_NO_MORE_ITEMS;
    // The parameter hides the type of the same name, so the lambda has to write ::DeviceInfoSet.
    bool known = with_set(DeviceInfoSet, [&](const ::DeviceInfoSet &set) {
        DWORD seen = 0;
        for (std::size_t i = 0; i < set.interfaces.size(); ++i) {
            const InterfaceEntry &entry = set.interfaces[i];
            if (!(entry.class_guid == *InterfaceClassGuid))
                continue;
            if (DeviceInfoData && handle_of_instance(entry.instance_id) != DeviceInfoData->DevInst)
                continue;
            // MemberIndex counts only the entries that passed both filters. In a set of disk,
            // volume, disk, asking for disks with index 1 passes over the volume, stops at i = 2
            // and stores 3 in Reserved.
            if (seen++ != MemberIndex)
                continue;
            DeviceInterfaceData->InterfaceClassGuid = entry.class_guid;
            DeviceInterfaceData->Flags = SPINT_ACTIVE;
            DeviceInterfaceData->Reserved = i + 1;
            error = ERROR_SUCCESS;
            return;
        }
    });
    if (!known)
        return failure(ERROR_INVALID_HANDLE);
    return error == ERROR_SUCCESS ? TRUE : failure(error);
}

BOOL WINAPI SetupDiGetDeviceInterfaceDetailA(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                             PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
                                             DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                             PSP_DEVINFO_DATA DeviceInfoData)
{
    if (!DeviceInterfaceData)
        return failure(ERROR_INVALID_PARAMETER);
    // cbSize must be the size of the fixed structure, not of the whole buffer. A null buffer is
    // accepted only with a size of 0, which is how a caller asks for the size needed.
    if ((DeviceInterfaceDetailData &&
         DeviceInterfaceDetailData->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) ||
        (!DeviceInterfaceDetailData && DeviceInterfaceDetailDataSize != 0) ||
        (DeviceInfoData && DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)))
        return failure(ERROR_INVALID_USER_BUFFER);
    // This stays the answer when the record names no entry of the set.
    DWORD error = ERROR_INVALID_PARAMETER;
    bool known = with_set(DeviceInfoSet, [&](const ::DeviceInfoSet &set) {
        const InterfaceEntry *entry = entry_of(set, *DeviceInterfaceData);
        if (!entry)
            return;
        // Counted from the offset of DevicePath, because sizeof would also include the array's
        // declared character and padding. With the path at offset 4, a path of 50 characters needs
        // 4 + 50 + 1 = 55 bytes.
        DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + entry->path.size() + 1);
        if (RequiredSize)
            *RequiredSize = needed;
        if (DeviceInfoData)
            fill_device_info(DeviceInfoData, *entry);
        // The required size and the device record are already filled at this point, so a first
        // call without a buffer fails with ERROR_INSUFFICIENT_BUFFER but still tells the caller
        // both.
        if (!DeviceInterfaceDetailData || DeviceInterfaceDetailDataSize < needed) {
            error = ERROR_INSUFFICIENT_BUFFER;
            return;
        }
        std::memcpy(DeviceInterfaceDetailData->DevicePath, entry->path.c_str(), entry->path.size() + 1);
        error = ERROR_SUCCESS;
    });
    if (!known)
        return failure(ERROR_INVALID_HANDLE);
    return error == ERROR_SUCCESS ? TRUE : failure(error);
}

BOOL WINAPI SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                              PDWORD PropertyRegDataType, PBYTE PropertyBuffer,
                                              DWORD PropertyBufferSize, PDWORD RequiredSize)
{
    if (!DeviceInfoData || (!PropertyBuffer && PropertyBufferSize != 0))
        return failure(ERROR_INVALID_PARAMETER);
    if (DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA))
        return failure(ERROR_INVALID_USER_BUFFER);
    // The empty callback only tests that the handle names a set. The property itself comes from
    // the tree as it is now, not from the set, so a device that has gone since then gives
    // ERROR_NO_SUCH_DEVINST.
    if (!with_set(DeviceInfoSet, [](const ::DeviceInfoSet &) {}))
        return failure(ERROR_INVALID_HANDLE);
    if (Property != SPDRP_DEVICEDESC && Property != SPDRP_FRIENDLYNAME)
        return failure(ERROR_INVALID_DATA);
    auto tree = current_device_tree();
    if (!tree)
        return failure(ERROR_NOT_READY);
    NodeLookup found = find_node(*tree, DeviceInfoData->DevInst);
    if (found.result != CR_SUCCESS)
        return failure(ERROR_NO_SUCH_DEVINST);
    const host::DeviceNode &node = tree->nodes[found.index];
    const std::string &text = Property == SPDRP_FRIENDLYNAME ? node.friendly_name : node.device_desc;
    // An empty text is treated as a property the device does not have.
    if (text.empty())
        return failure(ERROR_INVALID_DATA);
    DWORD needed = static_cast<DWORD>(text.size() + 1);
    // Size and type are reported before the buffer is checked, so they reach a caller whose buffer
    // is too small.
    if (RequiredSize)
        *RequiredSize = needed;
    if (PropertyRegDataType)
        *PropertyRegDataType = REG_SZ;
    // This also catches a null buffer: it was let through only with a size of 0, and `needed` is
    // at least 2 for a text that is not empty.
    if (PropertyBufferSize < needed)
        return failure(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(PropertyBuffer, text.c_str(), needed);
    return TRUE;
}

BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet)
{
    InfoSets &s = info_sets();
    std::lock_guard guard(s.lock);
    // Erasing the entry frees the set with its interfaces. A handle that is not in the map, such
    // as one already destroyed, erases nothing and is reported as invalid.
    if (s.sets.erase(DeviceInfoSet) == 0)
        return failure(ERROR_INVALID_HANDLE);
    return TRUE;
}
