// Korvana.exe: the one application object, and the framework's start under Qt. A program on a
// machine (`machine run`) joins its session's window station, so that the machine's tools see and
// drive its windows.
#include "app/KVpassWord.h"
#include "app/Velmorer.h"
#include "engine/UserInterfaceCalls.h"

#include "ui/qt/WindowBacking.h"
#include "win32/KernelPort.h"

#include <cstdlib>

CVelmorerApp theApp;

namespace {

// The engine's password checks and its log viewer are the program's dialogs.
class CProgramUserInterface : public CEngineUserInterface {
public:
    BOOL VerifyPassword(const CString &expected, int mode) override { return ::VerifyPassword(expected, mode); }
    void ViewActivityLog(const CString &) override {}
};

} // namespace

int main(int argc, char **argv)
{
    ui::qt::use_qt_backing(argc, argv);
    if (std::getenv("KORVANA_MACHINE"))
        win32::kernel_port();
    static CProgramUserInterface userInterface;
    SetEngineUserInterface(&userInterface);
    return AfxWinMain(GetModuleHandleA(nullptr), nullptr, AfxGetCommandArguments(), SW_SHOWDEFAULT);
}
