#pragma once

#include "nt/Result.h"

#include <ntifs.h>

#include <string>

namespace nt::fs::common {

// The label a set-volume-information request carries in its FILE_FS_LABEL_INFORMATION record, or
// the status that a request of another class or a malformed record earns.
Result<std::u16string> requested_label(PIRP irp);

} // namespace nt::fs::common
