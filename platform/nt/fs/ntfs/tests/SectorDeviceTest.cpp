/*
 * Tests byte-granular access through the ntfs-3g device operations over a store that takes only
 * whole sectors. Requests enter through d_ops, pass through the channel and land in a
 * memory-backed device whose bytes the tests can inspect directly, so a write is checked without
 * trusting the read path. The fixture opens the device before a test and closes and frees it
 * afterwards. One test runs over a table of byte ranges, the other covers the device end and the
 * file position.
 */
#include "nt/fs/ntfs/Ntfs3g.h"
#include "nt/fs/ntfs/SectorDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <numeric>

namespace nt::fs::ntfs::lib {
namespace {

constexpr std::uint32_t bytes_per_sector = 512;
constexpr std::uint64_t sector_count = 16;

// Sectors in memory, each byte first holding its offset's low byte.
class MemorySectors final : public BlockDevice {
public:
    MemorySectors() : bytes(bytes_per_sector * sector_count)
    {
        std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    }
    std::uint32_t sector_size() const override { return bytes_per_sector; }
    std::uint64_t length() const override { return bytes.size(); }
    bool read_sectors(std::uint64_t first, std::uint32_t count, void *data) override
    {
        // The end is checked before copying, so a refused request moves nothing. Of the 8192
        // bytes, sector 15 with count 1 ends exactly at 8192 and passes; count 2 is refused.
        if ((first + count) * sector_size() > bytes.size())
            return false;
        std::memcpy(data, bytes.data() + first * sector_size(), count * sector_size());
        return true;
    }
    bool write_sectors(std::uint64_t first, std::uint32_t count, const void *data) override
    {
        if ((first + count) * sector_size() > bytes.size())
            return false;
        std::memcpy(bytes.data() + first * sector_size(), data, count * sector_size());
        return true;
    }
    bool flush() override { return true; }

    std::vector<std::uint8_t> bytes;
};

struct Span {
    const char *name;
    std::int64_t offset;
    std::int64_t length;
};

// With 512-byte sectors, 1024+2048 fills sectors 2 to 5, 700+100 stays in sector 1, 1000+100
// crosses 1024, and 300+3000 covers sectors 1 to 5 with partial sectors 0 and 6 around them.
const Span spans[] = {
    {"WholeSectors", 1024, 2048},
    {"InsideOneSector", 700, 100},
    {"AcrossASectorBoundary", 1000, 100},
    {"UnalignedBothEnds", 300, 3000},
    {"EndsAtTheDeviceEnd", bytes_per_sector * sector_count - 10, 10},
};

class SectorChannelSpans : public ::testing::TestWithParam<Span> {
protected:
    void SetUp() override
    {
        device = ntfs_device_alloc("test", 0, &sector_operations(), &channel);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->d_ops->open(device, O_RDWR), 0);
    }
    void TearDown() override
    {
        // The close comes first because ntfs_device_free refuses a device that is still open.
        device->d_ops->close(device);
        ntfs_device_free(device);
    }
    MemorySectors sectors_below;
    // Built from sectors_below, so it has to be declared after it.
    SectorChannel channel{sectors_below, 0, {}};
    ntfs_device *device = nullptr;
};

TEST_P(SectorChannelSpans, WritesOnlyTheBytesAskedAndReadsThemBack)
{
    const Span &span = GetParam();
    std::vector<std::uint8_t> before = sectors_below.bytes;
    std::vector<std::uint8_t> written(static_cast<std::size_t>(span.length), 0xA5);
    ASSERT_EQ(device->d_ops->pwrite(device, written.data(), span.length, span.offset), span.length);
    // The whole device is compared, so a partial-sector write that damaged its neighbours would
    // show.
    for (std::size_t i = 0; i < before.size(); ++i) {
        bool inside = static_cast<std::int64_t>(i) >= span.offset && static_cast<std::int64_t>(i) < span.offset + span.length;
        ASSERT_EQ(sectors_below.bytes[i], inside ? 0xA5 : before[i]) << "byte " << i;
    }
    std::vector<std::uint8_t> read(written.size());
    ASSERT_EQ(device->d_ops->pread(device, read.data(), span.length, span.offset), span.length);
    EXPECT_EQ(read, written);
}

INSTANTIATE_TEST_SUITE_P(Spans, SectorChannelSpans, ::testing::ValuesIn(spans),
                         [](const ::testing::TestParamInfo<Span> &info) { return std::string(info.param.name); });

TEST_F(SectorChannelSpans, StopsAtTheDeviceEndAndMovesThePositionBySeek)
{
    std::vector<std::uint8_t> buffer(64);
    // Only 16 bytes remain, so the 64-byte request comes back short.
    EXPECT_EQ(device->d_ops->pread(device, buffer.data(), 64, bytes_per_sector * sector_count - 16), 16);
    EXPECT_EQ(device->d_ops->pread(device, buffer.data(), 64, bytes_per_sector * sector_count), 0);
    EXPECT_EQ(device->d_ops->seek(device, 513, SEEK_SET), 513);
    EXPECT_EQ(device->d_ops->read(device, buffer.data(), 4), 4);
    EXPECT_EQ(buffer[0], static_cast<std::uint8_t>(513 & 0xFF));
    // The read of 4 bytes moved the position from 513 to 517.
    EXPECT_EQ(device->d_ops->seek(device, 0, SEEK_CUR), 517);
}

} // namespace
} // namespace nt::fs::ntfs::lib
