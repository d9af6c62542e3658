// A machine for the Options, log viewer, Uninstall Volume and Register Drive dialogs: the
// password dialogs' machine with the driver connected, the activity log and its viewer behind
// the engine's hook, sticks made as FAT images and plugged, and list rows a person can choose.
#pragma once

#include "PasswordDialogFixture.h"
#include "VolumeImages.h"

#include "app/DlgViewLog.h"
#include "engine/ActivityLog.h"
#include "engine/DriverClient.h"
#include "engine/Globals.h"
#include "engine/RegisteredDrives.h"
#include "engine/VolumeStore.h"

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace app::testing {

// The program's prompt, and its viewer over the one log of the run.
class ViewingUserInterface : public CEngineUserInterface {
public:
    explicit ViewingUserInterface(CActivityLog &log) : log_(log) {}
    BOOL VerifyPassword(const CString &expected, int mode) override { return ::VerifyPassword(expected, mode); }
    void ViewActivityLog(const CString &text) override { ShowActivityLogViewer(log_, text); }

private:
    CActivityLog &log_;
};

inline std::vector<std::string> list_column(HWND dialog, int id, int column)
{
    HWND list = GetDlgItem(dialog, id);
    std::vector<std::string> texts;
    int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        char text[260] = {};
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        texts.push_back(text);
    }
    return texts;
}

// Clicks the row whose first column reads `text`, as a person picks it.
inline Step choose_row(int id, std::string text)
{
    return [id, text](HWND dialog) {
        std::vector<std::string> rows = list_column(dialog, id, 0);
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row] != text)
                continue;
            LVITEMA item{};
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageA(GetDlgItem(dialog, id), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
        }
    };
}

class DialogsOnAMachine : public PasswordDialogs {
protected:
    DialogsOnAMachine() : viewing(log) {}

    void SetUp() override
    {
        PasswordDialogs::SetUp();
        SetEngineUserInterface(&viewing);
        place_driver(KORVDRV_IMAGE);
        ASSERT_TRUE(client.Open());
        store.SetDriverClient(&client);
        store.Load();
        RegisteredDriveList::Loaded = FALSE;
        RegisteredDriveList::Serials.RemoveAll();
        RegisteredDriveList::Names.RemoveAll();
        RegisteredDriveList::Load();
        win32::ui::MessageSink::instance().clear();
    }
    // The log is saved as the program's exit saves it, while the machine still runs.
    void TearDown() override
    {
        log.Save(TRUE);
        client.Close();
        PasswordDialogs::TearDown();
    }

    static std::string hex(DWORD value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", value);
        return text;
    }

    // A FAT stick image whose root holds `files` (name and content); names with a slash go into
    // that folder.
    std::filesystem::path make_stick(const std::string &image_name, DWORD serial,
                                     const std::vector<std::pair<std::string, std::string>> &files)
    {
        std::filesystem::path image = machine.layout().disks() / image_name;
        machine::testing::write_fat_partition_image(image, "-n KORVSTICK -i " + hex(serial));
        std::set<std::string> folders;
        for (const auto &[name, content] : files) {
            std::filesystem::path source = machine.layout().root / "stick-file";
            std::ofstream(source, std::ios::binary | std::ios::trunc) << content;
            size_t slash = name.find('/');
            if (slash != std::string::npos && folders.insert(name.substr(0, slash)).second)
                mtools("mmd", "::/" + name.substr(0, slash), image);
            mtools("mcopy", source.string() + " ::/" + name, image);
        }
        return image;
    }
    // Copies a file of the machine's C: onto the stick's root.
    void copy_onto_stick(const std::filesystem::path &image, const std::filesystem::path &file,
                         const std::string &name)
    {
        mtools("mcopy", file.string() + " ::/" + name, image);
    }
    static void mtools(const std::string &command, const std::string &arguments, const std::filesystem::path &image)
    {
        auto done = machine::testing::run("MTOOLS_SKIP_CHECK=1 " + command + " -i '" + image.string() +
                                          "@@" + std::to_string(partition_offset) + "' " + arguments);
        ASSERT_EQ(done.exit_code, 0) << command << " " << arguments << ": " << done.output;
    }
    // The names at the stick's root as mtools reads them, without the program's driver between.
    static std::string stick_listing(const std::filesystem::path &image)
    {
        return machine::testing::run("MTOOLS_SKIP_CHECK=1 mdir -b -i '" + image.string() + "@@" +
                                     std::to_string(partition_offset) + "' ::/")
            .output;
    }
    // fsck.fat's verdict on the stick's partition, read from the image without changing it.
    static machine::testing::Command check_stick(const std::filesystem::path &image)
    {
        std::filesystem::path partition = image;
        partition += ".partition";
        machine::testing::run("dd if='" + image.string() + "' of='" + partition.string() +
                              "' bs=512 skip=" + std::to_string(machine::testing::partition_first_sector) +
                              " count=" + std::to_string(machine::testing::partition_sectors));
        return machine::testing::run(machine::testing::tool("fsck.fat -n '" + partition.string() + "'"));
    }

    // Plugs a disk, each with a USB serial of its own, and gives the root of the drive letter
    // it brought.
    std::string plug(const std::filesystem::path &image, bool removable)
    {
        std::string usb_serial = "4C53000" + std::to_string(disks.size() + 1);
        std::set<char16_t> before;
        for (const auto &drive : kernel().list_drives())
            before.insert(drive.letter);
        auto number = kernel().attach_disk(image.string(), {.removable = removable,
                                                            .vendor = "SanDisk",
                                                            .product = "Cruzer Blade",
                                                            .serial = usb_serial});
        EXPECT_TRUE(number.ok());
        if (number.ok())
            disks.push_back(number.value());
        for (const auto &drive : kernel().list_drives())
            if (!before.count(drive.letter))
                return {static_cast<char>(drive.letter), ':', '\\'};
        return "?:\\";
    }
    void unplug_all()
    {
        for (ULONG disk : disks)
            EXPECT_EQ(kernel().detach_disk(disk, false), STATUS_SUCCESS);
        disks.clear();
    }

    static constexpr std::uint64_t partition_offset =
        std::uint64_t{machine::testing::partition_first_sector} * machine::testing::sector_bytes;

    CActivityLog log{passwords};
    ViewingUserInterface viewing;
    CDriverClient client;
    CVolumeStore store;
    std::vector<ULONG> disks;
};

} // namespace app::testing
