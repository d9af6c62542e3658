#pragma once

#include <ntddk.h>

namespace nt::mm {

// While a MappingFailure lives, mapping a locked buffer into system space fails, as it does on
// a machine short of system page-table entries. Buffers already mapped, and nonpaged pool,
// keep their address.
class MappingFailure {
public:
    MappingFailure();
    ~MappingFailure();
    MappingFailure(const MappingFailure &) = delete;
    MappingFailure &operator=(const MappingFailure &) = delete;
};

} // namespace nt::mm
