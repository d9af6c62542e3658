// The gallery as a program: under Qt, on the machine named by the environment when it runs on one
// (`machine run`), else alone. It says "ready HANDLE" once its window is up, and when it ends, how
// it ended and, after OK, what its controls held.
#include "Gallery.h"

#include "GalleryIds.h"

#include "ui/qt/WindowBacking.h"
#include "win32/KernelPort.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char *word_of(int command)
{
    switch (command) {
    case IDOK:
        return "ok";
    case IDCANCEL:
        return "cancel";
    default:
        return "exit";
    }
}

} // namespace

int main(int argc, char **argv)
{
    ui::qt::use_qt_backing(argc, argv);
    // A program on a machine joins its session's window station, so that the machine's tools see
    // and drive its windows.
    if (std::getenv("KORVANA_MACHINE"))
        win32::kernel_port();
    auto gallery = ui::gallery::Gallery::open(GetModuleHandleA(nullptr));
    if (!gallery) {
        std::fprintf(stderr, "gallery: the dialog could not be made (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    std::printf("ready %016llx\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(gallery->window())));
    std::fflush(stdout);
    int ended = gallery->run();
    std::printf("ended %s\n%s", word_of(ended), gallery->report().c_str());
    return 0;
}
