// regsvr32 of the machine: "regsvr32 [/u] [/s] library". Without /s it tells the outcome in a
// message box, as Windows' does; with it, only in the exit status (0 done, 3 not loaded, 4 no
// entry point, 5 the entry point failed) and on the standard error.
#include "SelfRegistration.h"

#include "win32/KernelPort.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace programs::regsvr32;

namespace {

constexpr int usage_status = 1;

int status_of(const RegistrationOutcome &outcome)
{
    switch (outcome.reached) {
    case RegistrationOutcome::Step::loaded:
        return 3;
    case RegistrationOutcome::Step::found_entry:
        return 4;
    case RegistrationOutcome::Step::called:
        break;
    }
    return FAILED(outcome.result) ? 5 : 0;
}

bool is_switch(const char *argument, const char *name)
{
    return (argument[0] == '/' || argument[0] == '-') && ::strcasecmp(argument + 1, name) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    Registration what = Registration::install;
    bool silent = false;
    std::string library;
    int libraries = 0;
    for (int i = 1; i < argc; ++i) {
        if (is_switch(argv[i], "u")) {
            what = Registration::remove;
        } else if (is_switch(argv[i], "s")) {
            silent = true;
        } else {
            library = argv[i];
            ++libraries;
        }
    }
    if (libraries != 1) {
        std::fprintf(stderr, "usage: regsvr32 [/u] [/s] library\n");
        return usage_status;
    }
    if (std::getenv("KORVANA_MACHINE"))
        win32::kernel_port();
    RegistrationOutcome outcome = register_server(library, what);
    std::string text = outcome_text(library, what, outcome);
    if (silent)
        std::fprintf(stderr, "%s\n", text.c_str());
    else
        MessageBoxA(nullptr, text.c_str(), "RegSvr32", status_of(outcome) == 0 ? MB_ICONINFORMATION : MB_ICONERROR);
    return status_of(outcome);
}
