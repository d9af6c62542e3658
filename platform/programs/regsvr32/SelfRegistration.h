// What regsvr32 does with a server: loads it, calls DllRegisterServer or DllUnregisterServer,
// and frees it again.
#pragma once

#include <windows.h>

#include <string>

namespace programs::regsvr32 {

enum class Registration { install, remove };

struct RegistrationOutcome {
    enum class Step { loaded, found_entry, called } reached; // how far it got
    HRESULT result;                                          // the entry point's, once called
    DWORD load_error;                                        // LoadLibraryA's, when it failed
};

RegistrationOutcome register_server(const std::string &library, Registration what);

// The line regsvr32 shows for the outcome.
std::string outcome_text(const std::string &library, Registration what, const RegistrationOutcome &outcome);

} // namespace programs::regsvr32
