// A machine in a temporary folder with its kernel host up, for tests of what starts programs on
// it: programs are copied onto its C: drive, registry values set through the host, and a command
// of the tool is waited for together with every process it left running, so that a test knows
// what was started and what was not. The recording probe (RecordingProbe.cpp) notes each start.
#pragma once

#include "Subprocess.h"
#include "TemporaryMachine.h"

#include "host/client/Launcher.h"
#include "host/client/RemoteKernel.h"

#include <winerror.h>
#include <winreg.h>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace host::testing {

class MachineSession {
public:
    explicit MachineSession(MachineConfig config = {}) : machine_(std::move(config))
    {
        setenv("KORVANA_LAUNCH_RECORD", record_file().c_str(), 1);
        // The host leaves the tool that started it; it must not come to this process to be waited for.
        Subprocess boot(with_tool({"boot"}));
        boot.read_all();
        EXPECT_EQ(boot.wait(), 0);
    }
    ~MachineSession()
    {
        Subprocess shutdown(with_tool({"shutdown"}));
        shutdown.read_all();
        shutdown.wait();
        unsetenv("KORVANA_LAUNCH_RECORD");
    }

    struct Outcome {
        int status;
        std::string output;
    };
    // The tool's exit status and its output, both streams; it returns once the programs it
    // started, and theirs, have ended too. The host is up already, so it is none of them.
    Outcome tool(std::vector<std::string> arguments)
    {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        Subprocess process(with_tool(std::move(arguments)), Subprocess::Errors::with_output);
        std::string output = process.read_all();
        int status = process.wait();
        while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        return {status, output};
    }

    // Copies `program` to the machine's C: drive at `relative` ("Program Files/Korvana/Korvana.exe").
    void install(const std::string &relative, const std::string &program) const
    {
        std::filesystem::path target = machine_.c_drive(relative);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(program, target, std::filesystem::copy_options::overwrite_existing);
    }

    // Sets a REG_SZ of `bytes` as given: a terminating NUL is the caller's to include.
    void set_string(RegistryHandle root, const std::string &key, const std::string &name, const std::string &bytes)
    {
        auto socket = connect_to_own_host(machine_.layout().root);
        ASSERT_TRUE(socket && socket.value());
        RemoteKernel kernel(std::move(socket.value()));
        auto created = kernel.create_key(root, key, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS);
        ASSERT_TRUE(created) << created.error();
        auto data = std::as_bytes(std::span(bytes.data(), bytes.size()));
        EXPECT_EQ(kernel.set_value(created.value().handle, name, REG_SZ, data), static_cast<DWORD>(ERROR_SUCCESS));
        kernel.close_key(created.value().handle);
    }

    // Each start the probe noted: its module path, its command line, then its arguments.
    std::vector<std::vector<std::string>> starts() const
    {
        std::vector<std::vector<std::string>> noted;
        std::ifstream in(record_file());
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> fields;
            std::istringstream parts(line);
            for (std::string field; std::getline(parts, field, '\t');)
                fields.push_back(field);
            noted.push_back(fields);
        }
        return noted;
    }

    TemporaryMachine &machine() { return machine_; }

private:
    std::vector<std::string> with_tool(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {KORVANA_MACHINE_TOOL, "--machine", machine_.layout().root.string()});
        return arguments;
    }
    std::filesystem::path record_file() const { return machine_.layout().root / "launch.record"; }

    TemporaryMachine machine_;
};

} // namespace host::testing
