// DOS device names as the machine keeps them: a symbolic link \GLOBAL??\NAME to the newest of a
// stack of targets, as DefineDosDevice stacks them on Windows. The namespace stays the truth: a
// link a driver made or took away is what a name means, whatever this remembered before.
#pragma once

#include "host/kernel/KernelServices.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

class DosDeviceLinks {
public:
    NTSTATUS define(std::u16string_view name, std::u16string_view target);
    NTSTATUS remove(std::u16string_view name, const std::u16string *exact_target);
    host::NtResult<std::vector<std::u16string>> query(std::u16string_view name); // newest first
    host::NtResult<std::vector<std::u16string>> list();

private:
    // The targets of a name, oldest first, agreeing with the link the namespace holds now.
    std::vector<std::u16string> &reconciled(std::u16string_view name);
    NTSTATUS relink(std::u16string_view name, const std::vector<std::u16string> &before,
                    const std::vector<std::u16string> &after);

    std::mutex lock_;
    std::map<std::u16string, std::vector<std::u16string>> stacks_; // by upcased name
};

// A DOS device name is one component: no separators, nothing empty, short enough to be a name.
bool valid_dos_name(std::u16string_view name);

} // namespace machine
