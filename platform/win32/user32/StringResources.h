// A module's strings given as texts alone, for a module that has no other resources.
#pragma once

#include "win32/kernel32/ResourceTable.h"

namespace win32 {

class StringTableRegistration : public ResourceTableRegistration {
public:
    StringTableRegistration(std::string_view module, std::span<const StringResource> strings)
        : ResourceTableRegistration(module, strings, {})
    {
    }
};

} // namespace win32
