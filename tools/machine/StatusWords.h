// The words a person reads for a kernel status, in place of its number.
#pragma once

#include <ntdef.h>

#include <string>

namespace tools {

// "no such file" for STATUS_OBJECT_NAME_NOT_FOUND; a status without words of its own is named by
// its number, after saying it is one.
std::string words_of(NTSTATUS status);

} // namespace tools
