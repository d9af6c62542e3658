/*
 * Builds the export tables of two built-in modules, each pairing an export's name with the address
 * of the function linked into this program. The configuration manager's entries are written once,
 * as a macro, and expanded into both tables, so the two modules cannot differ in them. The tables
 * stand before the modules made from them because objects in one source file are initialised in
 * the order they are defined.
 */
#include "win32/setupapi/SetupApiModule.h"

#include <cfgmgr32.h>
#include <setupapi.h>

#include <array>

namespace win32::setupapi {
namespace {

// An export is called through a pointer of its own type, as GetProcAddress's callers cast it.
using UntypedFunction = void (*)();

template <typename Function>
FARPROC exported(Function *function)
{
    // The casts change the pointer's type, not the address; whoever calls it must first cast it
    // back to the function's real type.
    return reinterpret_cast<FARPROC>(reinterpret_cast<UntypedFunction>(function));
}

// Eleven entries with no comma after the last, so the place of use adds its own. An entry added or
// removed here changes the size of both arrays below.
#define CONFIGURATION_MANAGER_EXPORTS                                                                        \
    {"CM_Locate_DevNodeA", exported(&CM_Locate_DevNodeA)}, {"CM_Get_Child", exported(&CM_Get_Child)},      \
        {"CM_Get_Sibling", exported(&CM_Get_Sibling)}, {"CM_Get_Parent", exported(&CM_Get_Parent)},        \
        {"CM_Get_Device_ID_Size", exported(&CM_Get_Device_ID_Size)},                                       \
        {"CM_Get_Device_IDA", exported(&CM_Get_Device_IDA)},                                               \
        {"CM_Get_DevNode_Status", exported(&CM_Get_DevNode_Status)},                                       \
        {"CM_Request_Device_EjectA", exported(&CM_Request_Device_EjectA)},                                 \
        {"CM_Request_Device_EjectW", exported(&CM_Request_Device_EjectW)},                                 \
        {"CM_Query_And_Remove_SubTreeA", exported(&CM_Query_And_Remove_SubTreeA)},                         \
        {"CM_Query_And_Remove_SubTreeW", exported(&CM_Query_And_Remove_SubTreeW)}

// 11 shared entries and 5 of its own make 16. Too large a size would compile and leave empty
// entries at the end.
const std::array<ModuleExport, 16> setupapi_exports{{
    CONFIGURATION_MANAGER_EXPORTS,
    {"SetupDiGetClassDevsA", exported(&SetupDiGetClassDevsA)},
    {"SetupDiEnumDeviceInterfaces", exported(&SetupDiEnumDeviceInterfaces)},
    {"SetupDiGetDeviceInterfaceDetailA", exported(&SetupDiGetDeviceInterfaceDetailA)},
    {"SetupDiGetDeviceRegistryPropertyA", exported(&SetupDiGetDeviceRegistryPropertyA)},
    {"SetupDiDestroyDeviceInfoList", exported(&SetupDiDestroyDeviceInfoList)},
}};

const std::array<ModuleExport, 11> cfgmgr32_exports{{CONFIGURATION_MANAGER_EXPORTS}};

} // namespace

const BuiltinModule setupapi_module{"setupapi.dll", setupapi_exports};
const BuiltinModule cfgmgr32_module{"cfgmgr32.dll", cfgmgr32_exports};

} // namespace win32::setupapi
