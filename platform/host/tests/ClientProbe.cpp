// A second process for the host's tests: connects to a machine's host and reports what it sees.
//   host_client_probe MACHINE query-dos NAME   the targets of a DOS device name, one a line
//   host_client_probe MACHINE open PATH        "opened" or the failing status
//   host_client_probe MACHINE hold PATH        opens PATH exclusively, says "holding", waits for stdin to close
#include "host/client/Launcher.h"
#include "host/client/RemoteKernel.h"
#include "host/common/Utf16.h"

#include <winternl.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int report_status(NTSTATUS status)
{
    std::printf("status 0x%08X\n", static_cast<unsigned>(status));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    host::UniqueFd socket = host::connect_to_host(argv[1]);
    if (!socket)
        return 3;
    host::RemoteKernel kernel(std::move(socket));
    std::string command = argv[2];
    std::u16string operand = host::utf16_of(argv[3]);
    if (command == "query-dos") {
        auto targets = kernel.query_dos_device(operand);
        if (!targets)
            return report_status(targets.error());
        for (const auto &target : targets.value())
            std::cout << host::utf8_of(target) << "\n";
        return 0;
    }
    bool hold = command == "hold";
    host::CreateFileRequest request{operand, FILE_READ_DATA | FILE_WRITE_DATA, 0, hold ? 0u : FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    FILE_OPEN, FILE_NON_DIRECTORY_FILE};
    auto opened = kernel.create_file(request);
    if (!opened)
        return report_status(opened.error());
    std::cout << (hold ? "holding" : "opened") << std::endl;
    if (hold) {
        std::string ignored;
        std::getline(std::cin, ignored);
    }
    return 0;
}
