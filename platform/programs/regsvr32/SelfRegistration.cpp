/*
 * Loads a server library, calls the entry point that registers or unregisters it, and puts the
 * result into words. register_server stops at the first step that fails and records that step, and
 * outcome_text picks its sentence by it. Only the fields belonging to the recorded step carry
 * information: the load error for a failed load, the entry point's result after a call. The
 * library is freed on every path that loaded it.
 */
#include "SelfRegistration.h"

#include <objbase.h>

#include <cstdio>

namespace programs::regsvr32 {
namespace {

using Entry = HRESULT(STDMETHODCALLTYPE *)();

const char *entry_name(Registration what)
{
    return what == Registration::install ? "DllRegisterServer" : "DllUnregisterServer";
}

// Pads to eight digits, so 0x80040201 prints in full and 5 prints as 0x00000005.
std::string hex(unsigned long value)
{
    char text[16] = {};
    std::snprintf(text, sizeof text, "0x%08lx", value);
    return text;
}

} // namespace

RegistrationOutcome register_server(const std::string &library, Registration what)
{
    // The error code is read right after the failed load, before another call can replace it.
    HMODULE module = LoadLibraryA(library.c_str());
    if (!module)
        return {RegistrationOutcome::Step::loaded, E_FAIL, GetLastError()};
    // The step through a plain function pointer type keeps compilers from warning about a cast
    // between unlike function types.
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module, entry_name(what))));
    if (!entry) {
        FreeLibrary(module);
        return {RegistrationOutcome::Step::found_entry, E_FAIL, NO_ERROR};
    }
    // A server registering itself may use COM, as it may on Windows.
    HRESULT initialized = CoInitialize(nullptr);
    HRESULT result = entry();
    // CoInitialize also succeeds with S_FALSE when COM was already up on this thread, and that
    // call needs its CoUninitialize too. A failed one must not be balanced.
    if (SUCCEEDED(initialized))
        CoUninitialize();
    FreeLibrary(module);
    return {RegistrationOutcome::Step::called, result, NO_ERROR};
}

std::string outcome_text(const std::string &library, Registration what, const RegistrationOutcome &outcome)
{
    switch (outcome.reached) {
    case RegistrationOutcome::Step::loaded:
        return "LoadLibrary(\"" + library + "\") failed: error " + std::to_string(outcome.load_error) + ".";
    case RegistrationOutcome::Step::found_entry:
        return library + " was loaded, but the " + entry_name(what) + " entry point was not found.";
    case RegistrationOutcome::Step::called:
        break;
    }
    // HRESULT is signed. Going through ULONG first keeps a failure code at 32 bits where long has
    // 64, so it prints as 0x80040201 and not with leading f's.
    if (FAILED(outcome.result))
        return std::string(entry_name(what)) + " in " + library + " failed: return code " +
               hex(static_cast<unsigned long>(static_cast<ULONG>(outcome.result))) + ".";
    return std::string(entry_name(what)) + " in " + library + " succeeded.";
}

} // namespace programs::regsvr32
