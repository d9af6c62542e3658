// A running machine on which this test process is the program: its module is
// C:\Korvana\Korvana.exe, the driver image it installs lies beside it when the test puts one
// there, and its message boxes are recorded and answered by the test.
#pragma once

#include "OnARunningMachine.h"

#include "engine/DriverClient.h"
#include "engine/Globals.h"
#include "win32/user32/MessageSink.h"

#include <windows.h>
#include <winsvc.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::testing {

constexpr const char *program_folder = "Korvana";

class OnAMachineForTheEngine : public machine::testing::OnARunningMachine {
protected:
    // The process learns its module path once; every test of the process uses the same one.
    static void SetUpTestSuite() { setenv("KORVANA_MODULE_PATH", "C:\\Korvana\\Korvana.exe", 1); }

    void SetUp() override
    {
        OnARunningMachine::SetUp();
        std::filesystem::create_directories(machine.c_drive(program_folder));
        win32::ui::MessageSink::instance().clear();
        DriverQuietFlag = 0;
        OwnMountInProgress = 0;
    }
    void TearDown() override
    {
        DriverQuietFlag = 0;
        win32::ui::MessageSink::instance().clear();
        OnARunningMachine::TearDown();
    }

    void place_driver(const char *image) const
    {
        std::filesystem::copy_file(image, machine.c_drive("Korvana/Korvdrv.sys"),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    static std::vector<std::string> shown_texts()
    {
        std::vector<std::string> texts;
        for (const auto &message : win32::ui::MessageSink::instance().shown())
            texts.push_back(message.text);
        return texts;
    }
    static std::vector<win32::ui::ShownMessage> shown() { return win32::ui::MessageSink::instance().shown(); }
    static void answer_with(std::vector<int> answers)
    {
        win32::ui::MessageSink::instance().script_answers(std::move(answers));
    }

    // The entry of a started driver goes when the driver stops; until then it is only marked.
    bool service_marked_for_delete()
    {
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        if (manager == nullptr)
            return false;
        SC_HANDLE service = CreateServiceA(manager, "Velmor", "Velmor", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, "C:\\Korvana\\Korvdrv.sys",
                                           nullptr, nullptr, nullptr, nullptr, nullptr);
        DWORD error = GetLastError();
        if (service)
            CloseServiceHandle(service);
        CloseServiceHandle(manager);
        return service == nullptr && error == ERROR_SERVICE_MARKED_FOR_DELETE;
    }

    // A container on C: written as the program writes one, at "C:\<name>".
    std::string make_container(const std::string &name, int program_chain, const std::string &password,
                               uint64_t sectors)
    {
        std::filesystem::path path = machine.c_drive(name);
        std::filesystem::create_directories(path.parent_path());
        std::string command = std::string(MAKE_VOLUME_PROGRAM) + " '" + path.string() + "' " +
                              std::to_string(program_chain) + " '" + password + "' " + std::to_string(sectors);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::string windows = "C:\\" + name;
        for (char &c : windows)
            if (c == '/')
                c = '\\';
        return windows;
    }
};

// The same machine with the real driver beside the program, and a client connected to it.
class OnAMachineWithTheClient : public OnAMachineForTheEngine {
protected:
    void SetUp() override
    {
        OnAMachineForTheEngine::SetUp();
        place_driver(KORVDRV_IMAGE);
        ASSERT_TRUE(client.Open());
        win32::ui::MessageSink::instance().clear();
    }
    void TearDown() override
    {
        client.Close();
        OnAMachineForTheEngine::TearDown();
    }

    CDriverClient client;
};

} // namespace engine::testing
