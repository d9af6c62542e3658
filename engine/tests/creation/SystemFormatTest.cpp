/*
 * Tests formatting by the system's own library: the file system chosen for removable drives, the
 * refusal of NTFS on certain letters, and the callback that keeps the outcome. The fixture plugs
 * in blank disk images and finds the letter each one received. The outcome passes through the
 * global FormatExResult, so tests that read it set it first.
 */
#include "OnAMachineForTheEngine.h"
#include "VolumeImages.h"

#include "engine/Globals.h"
#include "engine/SystemFormat.h"

#include <windows.h>

#include <fstream>

namespace {

constexpr uint64_t mib = 1024 * 1024;

class SystemFormat : public engine::testing::OnAMachineWithTheClient {
protected:
    // A removable stick of `bytes` with nothing on it; its drive number.
    int plug_blank_stick(uint64_t bytes)
    {
        // The size is part of the file name, so two sticks in one test need different sizes.
        std::filesystem::path image = machine.layout().disks() / ("stick" + std::to_string(bytes) + ".img");
        std::ofstream(image, std::ios::binary).put('\0');
        std::filesystem::resize_file(image, bytes);
        auto number = kernel().attach_disk(image.string(), {.removable = true});
        EXPECT_TRUE(number.ok());
        disks.push_back(number.ok() ? number.value() : 0);
        // Earlier sticks stay attached, so the new one is the first letter not yet in seen. With
        // D: already noted as bit 3, a stick at E: returns 4. This is the letter's index, not the
        // disk number kept for TearDown.
        for (const auto &drive : kernel().list_drives())
            if (drive.letter != u'C' && !(seen & (1u << (drive.letter - u'A')))) {
                seen |= 1u << (drive.letter - u'A');
                return drive.letter - u'A';
            }
        ADD_FAILURE() << "no letter for the stick";
        return -1;
    }
    void TearDown() override
    {
        // Disks are detached while the machine still runs, before the base class takes it down.
        for (ULONG disk : disks)
            kernel().detach_disk(disk, false);
        OnAMachineWithTheClient::TearDown();
    }

    std::vector<ULONG> disks;
    DWORD seen = 0;
};

TEST_F(SystemFormat, RemovableDriveGetsFat32AboveHalfAGibibyteAndFatUpToIt)
{
    struct Case {
        uint64_t bytes;
        const char *file_system;
    } cases[] = {{600 * mib, "FAT32"}, {512 * mib, "FAT"}, {256 * mib, "FAT"}};
    for (const auto &c : cases) {
        int drive = plug_blank_stick(c.bytes);
        ASSERT_GE(drive, 0);
        EXPECT_TRUE(FormatDriveFmifs(&client, drive)) << c.bytes;
        std::string root = {static_cast<char>('A' + drive), ':', '\\'};
        EXPECT_EQ(machine::testing::volume_information(root).file_system, c.file_system) << c.bytes;
    }
}

TEST_F(SystemFormat, NtfsIsNeverPutOnTheFloppyOrSystemLettersAndAFailedFormatGivesZero)
{
    for (int drive : {0, 1, 2})
        EXPECT_FALSE(FormatNTFS(drive, 0)) << drive;
    EXPECT_EQ(machine::testing::volume_information("C:\\").ok, true);
    // No drive Q: the library runs and ends the format with failure.
    FormatExResult = 1;
    // The result was preset to 1, so the 0 below must come from this format and not from an
    // earlier one.
    EXPECT_FALSE(FormatNTFS('Q' - 'A', 0));
    EXPECT_EQ(FormatExResult, 0);
}

TEST(FormatExCallbackTest, KeepsTheEndOfFormatVerdictAndLetsEveryOtherPacketGoOn)
{
    BOOLEAN yes = 1, no = 0;
    // Not zero, so a callback that took any packet's data for the verdict would show up.
    ULONG percent = 40;
    FormatExResult = 0;
    EXPECT_EQ(FormatExCallback(FmIfsPercentCompleted, sizeof percent, &percent), 1);
    EXPECT_EQ(FormatExResult, 0);
    EXPECT_EQ(FormatExCallback(FmIfsFinished, sizeof yes, &yes), 1);
    EXPECT_EQ(FormatExResult, 1);
    EXPECT_EQ(FormatExCallback(FmIfsIoError, 0, nullptr), 1);
    EXPECT_EQ(FormatExResult, 1);
    // A later end-of-format packet replaces the verdict of an earlier one.
    EXPECT_EQ(FormatExCallback(FmIfsFinished, sizeof no, &no), 1);
    EXPECT_EQ(FormatExResult, 0);
}

} // namespace
