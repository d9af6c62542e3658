// The kernel's results are the platform's value-or-error with an NTSTATUS for the error.
#pragma once

#include "base/Result.h"

#include <ntdef.h>

namespace nt {

template <class T>
using Result = platform::Result<T, NTSTATUS>;
using Failure = platform::Failure<NTSTATUS>;

inline Failure fail(NTSTATUS status)
{
    return platform::fail(status);
}

} // namespace nt
