#include "nt/fs/raw/RawFileSystem.h"

#include "nt/BuiltInDrivers.h"
#include "nt/fs/common/Completion.h"
#include "nt/fs/common/VolumeShell.h"

#include <ntifs.h>

#include <memory>

namespace nt::fs::raw {
namespace {

// A volume without a file system: it holds no files, only the volume itself can be opened, and
// every request of it reaches the device below.
class Volume final : public common::MountedVolume {
public:
    void describe(PVPB vpb) override { vpb->Flags |= VPB_RAW_MOUNT; }
    // The volume is opened by an empty name, whatever it is relative to.
    bool names_volume(PFILE_OBJECT file) const override { return file->FileName.Length == 0; }
    // Its root is what callers open to ask about the file system, and they learn there is none.
    NTSTATUS open_file(PIRP irp, const common::CreateRequest &) override
    {
        const UNICODE_STRING &name = IoGetCurrentIrpStackLocation(irp)->FileObject->FileName;
        bool root = name.Length == sizeof(WCHAR) && name.Buffer[0] == u'\\';
        return common::complete(irp, root ? STATUS_UNRECOGNIZED_VOLUME : STATUS_OBJECT_NAME_NOT_FOUND);
    }
    void clean_up_file(PFILE_OBJECT) override {}
    NTSTATUS flush_buffers(PIRP irp, common::VolumeGuard &guard) override { return pass_down(irp, guard); }
};

Result<std::unique_ptr<common::MountedVolume>> recognise(PDEVICE_OBJECT)
{
    return std::unique_ptr<common::MountedVolume>(std::make_unique<Volume>());
}

constexpr common::FileSystem raw_file_system{.control_device_name = u"\\Device\\RawDisk",
                                             .holds_files = false,
                                             .last_resort = true,
                                             .recognise = recognise};
const BuiltInDriverRegistration registration{{u"\\FileSystem\\RAW", DriverEntry, StartStage::file_system}};

} // namespace

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    return common::start_file_system(driver, raw_file_system);
}

} // namespace nt::fs::raw
