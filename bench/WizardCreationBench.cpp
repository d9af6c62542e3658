// The creation wizard's full creation of a 1 GiB container on a removable stick, from Start to
// the wizard's close (the worker, its posts to the page, the save and the mount), beside the
// engine's creation alone of a container of the same size on the same stick. The goal: the
// wizard within 1.1 times the engine's time, as a rate at least 0.9 of it.
#include "ConnectedMachine.h"
#include "GoalReport.h"

#include "app/DlgCryptVolWizard.h"
#include "app/resource.h"
#include "engine/ActivityLog.h"
#include "engine/DriverClient.h"
#include "engine/PasswordStore.h"
#include "engine/VolumeCreation.h"
#include "engine/VolumeStore.h"
#include "ui/driver/Driver.h"
#include "ui/qt/WindowBacking.h"
#include "win32/user32/MessageSink.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr uint64_t mib = 1024 * 1024;
// The stick holds the program's files beside a container of about 1 GiB.
constexpr uint64_t stick_mib = 1024 + 16;
constexpr const char *password = "Bench2Secret";

struct StickMachine {
    StickMachine()
    {
        setenv("KORVANA_MODULE_PATH", "C:\\Korvana\\Korvana.exe", 1);
        if (!connected.port)
            return;
        std::filesystem::create_directories(connected.machine.c_drive("Korvana"));
        std::filesystem::copy_file(KORVDRV_IMAGE, connected.machine.c_drive("Korvana/Korvdrv.sys"));
        std::ofstream(connected.machine.c_drive("Korvana/Korvana.exe"), std::ios::binary) << std::string(4096, 'P');
        std::filesystem::path image = connected.machine.layout().root / "disks/stick.img";
        std::filesystem::create_directories(image.parent_path());
        std::string command = "PATH=$PATH:/usr/sbin mkfs.fat -F 32 -C '" + image.string() + "' " +
                              std::to_string(stick_mib * 1024) + " >/dev/null";
        if (std::system(command.c_str()) != 0)
            return;
        auto disk = connected.port->kernel().attach_disk(image.string(), {.removable = true});
        if (!disk.ok() || !client.Open())
            return;
        for (const auto &drive : connected.port->kernel().list_drives())
            if (drive.letter != u'C')
                root = {static_cast<char>(drive.letter), ':', '\\'};
        store.SetDriverClient(&client);
        store.Load();
        win32::ui::MessageSink::instance().show_boxes(false);
    }

    // The container of the last run unmounted and deleted, so that the next finds the same room.
    bool clear_stick()
    {
        std::string container = root + "dyndtc.qvd";
        client.LoadMountList();
        int drive = client.FindVolumeDrive(container.c_str());
        if (drive >= 0) {
            char mounted[] = {static_cast<char>('A' + drive), ':', '\\', 0};
            client.Unmount(mounted, 1, NULL);
        }
        SetFileAttributesA(container.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(container.c_str());
        return GetFileAttributesA(container.c_str()) == INVALID_FILE_ATTRIBUTES;
    }

    bench::ConnectedMachine connected;
    CDriverClient client;
    CVolumeStore store;
    CPasswordStore passwords;
    CActivityLog log{passwords};
    std::string root;
};

StickMachine &machine()
{
    static StickMachine instance;
    return instance;
}

// What the wizard's type page makes the size: the free room less the program's.
uint64_t container_bytes()
{
    ULARGE_INTEGER free{}, total{}, all{};
    GetDiskFreeSpaceExA(machine().root.c_str(), &free, &total, &all);
    return (free.QuadPart / mib - 3) * mib;
}

void EngineCreatesContainer(benchmark::State &state)
{
    StickMachine &stick = machine();
    if (stick.root.empty() || !stick.clear_stick()) {
        state.SkipWithError("no stick");
        return;
    }
    const uint64_t bytes = container_bytes();
    const std::string container = stick.root + "dyndtc.qvd";
    for (auto _ : state) {
        if (!stick.client.CreateVolume(container.c_str(), TRUE, bytes, "Rijndael (AES)", password, CREATION_FS_FAT,
                                       FALSE))
            state.SkipWithError("creation failed");
        state.PauseTiming();
        stick.clear_stick();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The person walks to the confirmation page beside the clock; the clock runs from Start on.
void WizardCreatesContainer(benchmark::State &state)
{
    StickMachine &stick = machine();
    if (stick.root.empty() || !stick.clear_stick()) {
        state.SkipWithError("no stick");
        return;
    }
    const uint64_t bytes = container_bytes();
    ui::driver::Driver driver(60000);
    for (auto _ : state) {
        state.PauseTiming();
        CWizardServices services{&stick.client, &stick.store, &stick.log};
        CDlgCryptVolWizard wizard(NULL, 0, NULL, NULL, NULL, services);
        wizard.StartDynamicDetection("", 2134);
        bool started = false;
        std::thread person([&] {
            ui::driver::WindowQuery query;
            query.title = "Korvana";
            HWND sheet = driver.window(query);
            auto page_item = [&](int id) {
                return GetDlgItem(reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), id);
            };
            HWND list = page_item(IDC_DYN_DRIVE_LIST);
            int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
            RECT bounds{};
            bounds.left = LVIR_BOUNDS;
            SendMessageA(list, LVM_GETITEMRECT, rows - 3, reinterpret_cast<LPARAM>(&bounds));
            driver.click_at(list, POINT{bounds.left + 20, (bounds.top + bounds.bottom) / 2});
            for (int page = 0; page < 3; page++)
                driver.click(GetDlgItem(sheet, ID_WIZNEXT));
            for (int id : {IDC_NEW_PASSWORD, IDC_CONFIRM_PASSWORD}) {
                driver.click(page_item(id));
                driver.type(sheet, password);
            }
            driver.click(GetDlgItem(sheet, ID_WIZNEXT));
            state.ResumeTiming();
            started = driver.click(GetDlgItem(sheet, ID_WIZFINISH));
        });
        wizard.DoModal();
        person.join();
        if (!started || !stick.client.LoadMountList() ||
            stick.client.FindVolumeDrive((stick.root + "dyndtc.qvd").c_str()) < 0)
            state.SkipWithError("the wizard created nothing");
        state.PauseTiming();
        stick.clear_stick();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

} // namespace

BENCHMARK(EngineCreatesContainer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(WizardCreatesContainer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The wizard is drawn as a person sees it, offscreen, so its owner-drawn list has its fonts.
int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::qt::use_qt_backing(argc, argv);
    return bench::run_with_goals(argc, argv, {{"WizardCreatesContainer", "EngineCreatesContainer", 1 / 1.1}});
}
