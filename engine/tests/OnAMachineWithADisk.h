// A running machine whose system version the program reads from it, with one FAT disk plugged
// at a time: a USB stick or a fixed disk of a known vendor and product.
#pragma once

#include "VolumeImages.h"

#include <string>

namespace engine::testing {

class OnAMachineWithADisk : public machine::testing::OnARunningMachine {
protected:
    void SetUp() override
    {
        setenv("KORVANA_MACHINE", machine.layout().root.c_str(), 1);
        OnARunningMachine::SetUp();
    }
    void TearDown() override
    {
        OnARunningMachine::TearDown();
        unsetenv("KORVANA_MACHINE");
    }

    // Plugs a disk formatted with mkfs.fat's `options` and gives the root of its drive letter.
    std::string plug_disk(bool removable, const std::string &options = "-n STICK")
    {
        std::filesystem::path image = machine.layout().disks() / "stick.img";
        machine::testing::write_fat_partition_image(image, options);
        auto number = kernel().attach_disk(image.string(), {.removable = removable,
                                                            .vendor = "SanDisk",
                                                            .product = "Cruzer Blade",
                                                            .serial = "4C530001"});
        EXPECT_TRUE(number.ok());
        disk = number.ok() ? number.value() : 0;
        auto drives = kernel().list_drives();
        std::erase_if(drives, [](const host::DriveLetter &drive) { return drive.letter == u'C'; });
        if (drives.size() != 1)
            return "?:\\";
        return {static_cast<char>(drives[0].letter), ':', '\\'};
    }
    void unplug_disk() { EXPECT_EQ(kernel().detach_disk(disk, false), STATUS_SUCCESS); }

    ULONG disk = 0;
};

} // namespace engine::testing
