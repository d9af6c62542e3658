// The frame demonstration as a program: under Qt, on the machine named by the environment when
// it runs on one (`machine run`), else alone. It says "ready HANDLE" once its frame is up and
// "ended" when it ends.
#include "FrameDemoApp.h"

#include "ui/qt/WindowBacking.h"
#include "win32/KernelPort.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

framedemo::CFrameDemoApp theApp;

int main(int argc, char **argv)
{
    ui::qt::use_qt_backing(argc, argv);
    // A program on a machine joins its session's window station, so that the machine's tools see
    // and drive its windows and its tray icon.
    if (std::getenv("KORVANA_MACHINE"))
        win32::kernel_port();
    theApp.m_onReady = [](framedemo::CDemoFrame &frame) {
        std::printf("ready %016llx\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(frame.m_hWnd)));
        std::fflush(stdout);
    };
    int code = AfxWinMain(GetModuleHandleA(nullptr), nullptr, AfxGetCommandArguments(), SW_SHOWNORMAL);
    std::printf("ended %d\n", code);
    return code;
}
