/*
 * Pairs the names of the native calls with their addresses, for programs that look them up in
 * ntdll.dll.
 */
#include "win32/ntdll/NtdllModule.h"

#include <windows.h>
#include <winternl.h>

#include <array>

namespace win32::ntdll {
namespace {

using UntypedFunction = void (*)();

template <typename Function>
FARPROC exported(Function *function)
{
    // The step through void (*)() avoids the warning some compilers give for a direct cast between
    // unlike function types.
    return reinterpret_cast<FARPROC>(reinterpret_cast<UntypedFunction>(function));
}

const std::array<ModuleExport, 3> ntdll_exports{{
    {"NtQueryInformationFile", exported(&NtQueryInformationFile)},
    {"NtFsControlFile", exported(&NtFsControlFile)},
    {"RtlNtStatusToDosError", exported(&RtlNtStatusToDosError)},
}};

} // namespace

const BuiltinModule ntdll_module{"ntdll.dll", ntdll_exports};

} // namespace win32::ntdll
