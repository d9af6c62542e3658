#include "win32/fmifs/FmifsModule.h"

#include "win32/fmifs/FmifsExports.h"

#include <array>

namespace win32::fmifs {
namespace {

// An export is called through a pointer of its own type, as GetProcAddress's callers cast it;
// the untyped function pointer in between is the one conversion the language keeps lossless.
using UntypedFunction = void (*)();
const std::array<ModuleExport, 2> fmifs_exports{{
    {"Chkdsk", reinterpret_cast<FARPROC>(reinterpret_cast<UntypedFunction>(&Chkdsk))},
    {"FormatEx", reinterpret_cast<FARPROC>(reinterpret_cast<UntypedFunction>(&FormatEx))},
}};

} // namespace

const BuiltinModule fmifs_module{"fmifs.dll", fmifs_exports};

} // namespace win32::fmifs
