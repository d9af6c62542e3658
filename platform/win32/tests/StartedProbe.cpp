// A program the shell's tests start on the machine: it writes what it learns of itself (its
// module, command line, current directory and arguments, one a line) into the Linux file that
// $KORVANA_STARTED_PROBE_RECORD names, and ends with exit code 7.
#include <windows.h>

#include <cstdlib>
#include <fstream>

int main(int argc, char **argv)
{
    const char *record = std::getenv("KORVANA_STARTED_PROBE_RECORD");
    if (record == nullptr)
        return 2;
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, sizeof module);
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    std::ofstream out(std::string(record) + ".part");
    out << module << "\n" << GetCommandLineA() << "\n" << folder << "\n";
    for (int i = 1; i < argc; ++i)
        out << argv[i] << "\n";
    out.close();
    // Whole or not at all: the test waits for the file to appear.
    std::rename((std::string(record) + ".part").c_str(), record);
    return 7;
}
