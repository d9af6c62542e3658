// KorvanaStart.exe: the application object and the program's entry.
#include "launcher/QuorralStart.h"

CQuorralStartApp theApp;

int main(int, char **)
{
    return AfxWinMain(GetModuleHandleA(nullptr), nullptr, AfxGetCommandArguments(), SW_SHOWDEFAULT);
}
