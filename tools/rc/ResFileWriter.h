// A resource-only module as a .res file, the documented format a resource compiler writes:
// an empty first entry, then one RESOURCEHEADER and its data per resource, each on a 4-byte
// boundary. A program loads it with LoadLibraryA. The strings go in as RT_STRING blocks of
// sixteen, each string a count of UTF-16 units and the units.
#pragma once

#include "rc/ScriptParser.h"

#include <string>

namespace rc {

std::string write_res_file(const ResourceScript &script);

} // namespace rc
