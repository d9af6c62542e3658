#pragma once

#include <ntddk.h>

#include <string_view>
#include <vector>

namespace nt {

// The drivers built into the kernel add themselves here as the program starts, each from its
// own file, so the kernel starts them without knowing them.

// Where a built-in driver starts among the others: the mount manager comes before the disks that
// announce their volumes to it, and the file systems before both; devices that stand alone (the
// null device) come last.
enum class StartStage { file_system, mount_manager, disk, device };

struct BuiltInDriver {
    std::u16string_view object_name; // such as "\Driver\Disk"
    PDRIVER_INITIALIZE entry;
    StartStage stage;
};

// Declared at namespace scope in the driver's file: the driver is one of the built-in ones.
class BuiltInDriverRegistration {
public:
    explicit BuiltInDriverRegistration(const BuiltInDriver &driver);
};

// The built-in drivers in the order they start: by stage, and by name within a stage.
std::vector<BuiltInDriver> built_in_drivers();

} // namespace nt
