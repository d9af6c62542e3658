#pragma once

// libntfs-3g's headers as a library user includes them. They expect their build's config.h:
// the system headers they test for come first here, and the min and max macros they define go
// again after them, before they meet the standard library. They declare C functions without
// saying so.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdarg>
#include <ctime>

extern "C" {
#include <ntfs-3g/types.h>
#include <ntfs-3g/attrib.h>
#include <ntfs-3g/device.h>
#include <ntfs-3g/dir.h>
#include <ntfs-3g/inode.h>
#include <ntfs-3g/layout.h>
#include <ntfs-3g/unistr.h>
#include <ntfs-3g/volume.h>
#include <ntfs-3g/security.h>
}

#undef min
#undef max
