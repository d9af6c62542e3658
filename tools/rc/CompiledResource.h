// One resource as the module carries it: found by type, name and language, its bytes in the
// documented Windows layout of its type.
#pragma once

#include "rc/ResourceBytes.h"
#include "rc/Token.h"

#include <string>

namespace rc {

// The predefined types (RT_*).
namespace resource_type {
constexpr unsigned cursor = 1;
constexpr unsigned bitmap = 2;
constexpr unsigned icon = 3;
constexpr unsigned menu = 4;
constexpr unsigned dialog = 5;
constexpr unsigned string = 6;
constexpr unsigned accelerator = 9;
constexpr unsigned rcdata = 10;
constexpr unsigned group_icon = 14;
constexpr unsigned version = 16;
constexpr unsigned toolbar = 241;
} // namespace resource_type

struct CompiledResource {
    ResourceName type;
    ResourceName name;
    unsigned language = 0;
    std::string bytes;
    SourcePlace place;
};

} // namespace rc
