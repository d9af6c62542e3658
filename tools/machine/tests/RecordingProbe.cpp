// A program the log-on and launcher tests start on the machine: it appends one line to the Linux
// file $KORVANA_LAUNCH_RECORD, its module path, its command line and each argument parted by
// tabs, in one write, so that programs started side by side never mix their lines.
#include <windows.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    const char *record = std::getenv("KORVANA_LAUNCH_RECORD");
    if (record == nullptr)
        return 2;
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, sizeof module);
    std::string line = std::string(module) + "\t" + GetCommandLineA();
    for (int i = 1; i < argc; ++i)
        line += std::string("\t") + argv[i];
    line += "\n";
    int fd = ::open(record, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 3;
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return written ? 0 : 4;
}
