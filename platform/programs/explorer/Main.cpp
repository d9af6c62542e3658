// explorer.exe of the machine: "explorer [folder]" opens a folder window, of C:\ when no folder
// is named, and runs until it is closed. On a machine it joins the session's window station and
// answers `machine ui`. It says "ready HANDLE" once the window is up.
#include "FolderWindow.h"

#include "ui/qt/WindowBacking.h"
#include "win32/KernelPort.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    ui::qt::use_qt_backing(argc, argv);
    // A program on a machine joins its session's window station, so that the machine's tools see
    // and drive its windows.
    if (std::getenv("KORVANA_MACHINE"))
        win32::kernel_port();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    CoInitialize(nullptr);
    std::string folder = argc > 1 ? argv[1] : "C:\\";
    auto window = programs::explorer::FolderWindow::open(GetModuleHandleA(nullptr), folder);
    if (!window) {
        std::fprintf(stderr, "explorer: the folder window could not be made (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    std::printf("ready %016llx\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window->window())));
    std::fflush(stdout);
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    window.reset();
    CoFreeUnusedLibraries();
    CoUninitialize();
    return 0;
}
