// The inputs the driver gives the mount manager for drive E, as the mount manager reads them.
#include "driver/Korvdrv.h"

#include <mountmgr.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr ULONG drive_e = 4;

// Offset and length count bytes, as in the mount manager's structures, so 44 bytes give 22
// characters. No terminator is expected.
std::u16string text_at(const UCHAR *input, ULONG offset, ULONG length)
{
    return std::u16string(reinterpret_cast<const char16_t *>(input + offset), length / 2);
}

TEST(MountManagerInput, ArrivalNamesTheVolumeDevice)
{
    alignas(8) UCHAR input[128];
    // 46 bytes are the 2-byte length followed by 22 UTF-16 characters of 2 bytes each.
    ASSERT_EQ(BuildArrivalInput(drive_e, input, sizeof input), 46u);
    auto *target = reinterpret_cast<PMOUNTMGR_TARGET_NAME>(input);
    EXPECT_EQ(target->DeviceNameLength, 44);
    EXPECT_EQ(text_at(input, 2, 44), u"\\Device\\KorvdrvVolumeE");
}

TEST(MountManagerInput, CreatePointGivesLinkThenDevice)
{
    alignas(8) UCHAR input[128];
    // 80 is the 8-byte head, 28 bytes of link and 44 of device name, so the device name starts at
    // 8 + 28 = 36.
    ASSERT_EQ(BuildCreatePointInput(drive_e, input, sizeof input), 80u);
    auto *point = reinterpret_cast<PMOUNTMGR_CREATE_POINT_INPUT>(input);
    EXPECT_EQ(point->SymbolicLinkNameOffset, 8);
    EXPECT_EQ(point->SymbolicLinkNameLength, 28);
    EXPECT_EQ(point->DeviceNameOffset, 36);
    EXPECT_EQ(point->DeviceNameLength, 44);
    EXPECT_EQ(text_at(input, 8, 28), u"\\DosDevices\\E:");
    EXPECT_EQ(text_at(input, 36, 44), u"\\Device\\KorvdrvVolumeE");
}

TEST(MountManagerInput, DeletePointsNamesOnlyTheLink)
{
    alignas(8) UCHAR input[64];
    // 24 bytes of head and 28 of link. The zero lengths leave the link as the one thing to match
    // points by.
    ASSERT_EQ(BuildDeletePointsInput(drive_e, input, sizeof input), 52u);
    auto *point = reinterpret_cast<PMOUNTMGR_MOUNT_POINT>(input);
    EXPECT_EQ(point->SymbolicLinkNameOffset, 24u);
    EXPECT_EQ(point->SymbolicLinkNameLength, 28);
    EXPECT_EQ(point->UniqueIdLength, 0);
    EXPECT_EQ(point->DeviceNameLength, 0);
    EXPECT_EQ(text_at(input, 24, 28), u"\\DosDevices\\E:");
}

TEST(MountManagerInput, TooSmallABufferGetsNothing)
{
    alignas(8) UCHAR input[64];
    // 45 and 51 are one byte short of the sizes above; 64 holds the head and the link but not the
    // whole device name.
    EXPECT_EQ(BuildArrivalInput(drive_e, input, 45), 0u);
    EXPECT_EQ(BuildCreatePointInput(drive_e, input, 64), 0u);
    EXPECT_EQ(BuildDeletePointsInput(drive_e, input, 51), 0u);
}

} // namespace
