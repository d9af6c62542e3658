#pragma once

#include "nt/fs/common/VolumeShell.h"

namespace nt::fs::common {

// IRP_MJ_QUERY_SECURITY and IRP_MJ_SET_SECURITY of an open file: the shell keeps one whole
// self-relative descriptor per file through the volume's steps, answers the parts a query asks
// for and changes the parts a set names. Access is not checked against what is kept.
NTSTATUS query_security(MountedVolume &volume, PIRP irp);
NTSTATUS set_security(MountedVolume &volume, PIRP irp);

} // namespace nt::fs::common
