// Display texts of drives and the drive-letter arithmetic, which need no machine.
#include "engine/DriverClient.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks pure text and bit functions against tables of inputs and expected results, with the
// failing input printed beside a mismatch. Sizes know only MB and GB: half a mebibyte is 0.50 MB,
// and 1024 GB gets no larger unit. Two decimals are formed first and dropped when they are zero,
// so 1025 MiB, about 1.001 GB, becomes 1 GB.
TEST(DriveTexts, SizesShowTwoDecimalsUnlessTheyAreWhole)
{
    struct Case {
        ULONGLONG bytes;
        const char *text;
    } cases[] = {
        {0, ""},
        {1048576, "1 MB"},
        {1572864, "1.50 MB"},
        {524288, "0.50 MB"},
        {1073741824, "1024 MB"}, // 1,024 MiB is still below 1,025
        {1074790400, "1 GB"},    // 1,025 MiB shows as 1.00 GB, which is cut to its whole number
        {1610612736, "1.50 GB"},
        {2147483648ull, "2 GB"},
        {1099511627776ull, "1024 GB"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(FormatSizeText(c.bytes), c.text) << c.bytes;
}

// A type without a name falls back to two uppercase hexadecimal digits, as 0x0E does.
TEST(DriveTexts, PartitionTypesByTheirNamesOrInHexadecimal)
{
    struct Case {
        BYTE type;
        const char *name;
    } cases[] = {
        {0x00, "Empty/unused"}, {0x01, "FAT12"},          {0x03, "Xenix"},
        {0x06, "Unformatted (0x06)"}, {0x07, "NTFS"},     {0x0C, "FAT32"},
        {0x0E, "0x0E"},         {0x0F, "Extended"},       {0x1E, "Hidden FAT"},
        {0x42, "SFS/LDM/Linux Swap"}, {0x69, "Novell"},   {0x83, "Linux"},
        {0xC2, "Hidden Linux"}, {0xFE, "WinNT hidden"},   {0xFF, "0xFF"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(GetPartitionTypeName(c.type), c.name) << int(c.type);
}

// A path with no drive letter comes back unchanged, and so does an empty one.
TEST(DriveTexts, StrippingDropsAPrefixBeforeTheDriveLetterOnly)
{
    struct Case {
        const char *path;
        const char *stripped;
    } cases[] = {
        {"\\??\\E:\\Data\\v.qvd", "E:\\Data\\v.qvd"},
        {"E:\\Data\\v.qvd", "E:\\Data\\v.qvd"},
        {"\\Device\\Harddisk1\\Partition1", "\\Device\\Harddisk1\\Partition1"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(StripToDrivePath(c.path), c.stripped) << c.path;
}

// The index starts at -1 to show that it gets written; the pointer may be left out. Neither colon
// nor backslash is needed, and text that starts with no letter gives mask 0.
TEST(DriveTexts, ADriveLetterGivesItsBitAndIndexInEitherCase)
{
    int index = -1;
    EXPECT_EQ(DriveLetterToMask("F:\\", &index), 1u << 5);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(DriveLetterToMask("z:"), 1u << 25);
    EXPECT_EQ(DriveLetterToMask("A"), 1u);
    EXPECT_EQ(DriveLetterToMask("\\Device"), 0u);
}

} // namespace
