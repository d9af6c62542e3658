// Bad input never brings the kernel down: control records of every length, random and mutated,
// and volume headers of random bytes. Bounded so that it runs with every build.
#include "ControlFuzz.h"
#include "InKernelKorvdrv.h"

#include "common/VolumeHeader.h"

#include <fstream>
#include <random>

namespace korvdrv::testing {
namespace {

constexpr const char *password = "fuzzed";
constexpr std::size_t largest_record = sizeof(LinkQuery) + 16;
constexpr int mutations_per_seed = 400;
constexpr int random_headers = 24;
constexpr int mutated_headers = 24;

template <typename Record> std::vector<std::uint8_t> bytes_of(const Record &record)
{
    auto *first = reinterpret_cast<const std::uint8_t *>(&record);
    return std::vector<std::uint8_t>(first, first + sizeof record);
}

std::u16string widen(const char *text)
{
    return std::u16string(text, text + std::strlen(text));
}

// The header followed by the password, as fuzz_volume_header reads them.
void fuzz_with_password(const std::vector<std::uint8_t> &header)
{
    std::string input(reinterpret_cast<const char *>(header.data()), header.size());
    input += password;
    fuzz_volume_header(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
}

class ControlFuzz : public InKernelKorvdrv {
protected:
    void SetUp() override
    {
        InKernelKorvdrv::SetUp();
        container = make_container("fuzz.qvd", 1, password, 64);
        // A mounted E gives dismounts, volume details and links something real to find.
        ASSERT_EQ(mount(container, password, kernel_drive_e), VOLDRV_OK);
    }
    // Code index, output length and input record, as fuzz_control_request reads them.
    void run(std::size_t code_index, std::size_t output_length, const std::vector<std::uint8_t> &record)
    {
        std::vector<std::uint8_t> input{static_cast<std::uint8_t>(code_index),
                                        static_cast<std::uint8_t>(output_length & 0xFF),
                                        static_cast<std::uint8_t>(output_length >> 8)};
        input.insert(input.end(), record.begin(), record.end());
        fuzz_control_request(control, input.data(), input.size());
    }
    std::string container;
    std::mt19937 random{20261218};
};

TEST_F(ControlFuzz, RandomRecordsOfEveryLengthToEveryCode)
{
    for (std::size_t code = 0; code < fuzzed_code_count(); code++)
        for (std::size_t length = 0; length <= largest_record; length += code < 9 ? 1 : 37) {
            std::vector<std::uint8_t> record(length);
            for (auto &byte : record)
                byte = static_cast<std::uint8_t>(random());
            // As Korvana sends them, one buffer both ways; and now and then an output of its own size.
            run(code, random() % 4 ? length : random() % (largest_record + 1), record);
        }
}

TEST_F(ControlFuzz, MutatedRecordsNearTheValidOnes)
{
    struct Seed {
        std::size_t code_index;
        std::vector<std::uint8_t> record;
    };
    MountRequest mount_missing{};
    std::u16string missing = widen("C:\\missing.qvd");
    std::memcpy(mount_missing.VolumePath, missing.data(), missing.size() * 2);
    mount_missing.DriveNumber = 6;
    mount_missing.UseMountManager = 1;
    MountRequest mount_partition = mount_missing;
    std::u16string partition = widen("\\Device\\Harddisk9\\Partition1");
    std::memset(mount_partition.VolumePath, 0, sizeof mount_partition.VolumePath);
    std::memcpy(mount_partition.VolumePath, partition.data(), partition.size() * 2);
    ProbeRequest probe{};
    std::memcpy(probe.Path, u"\\??\\C:\\fuzz.qvd", 30);
    LinkQuery link{};
    std::memcpy(link.LinkName, u"\\DosDevices\\E:", 28);
    VolumeDetails details{};
    details.DriveNumber = kernel_drive_e;
    const Seed seeds[] = {
        {1, bytes_of(mount_missing)},
        {1, bytes_of(mount_partition)},
        {2, bytes_of(DismountRequest{kernel_drive_f, 0, 0})},
        {3, bytes_of(probe)},
        {12, bytes_of(details)},
        {13, bytes_of(link)},
    };
    for (const Seed &seed : seeds)
        for (int i = 0; i < mutations_per_seed; i++) {
            std::vector<std::uint8_t> record = seed.record;
            for (int flips = 1 + random() % 8; flips > 0; flips--)
                record[random() % record.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
            // Now and then a NUL-free name, where the driver must find no end.
            if (seed.record.size() >= 524 && random() % 16 == 0)
                std::memset(record.data() + (seed.code_index == 1 ? 4 : 0), 'A', 520);
            if (random() % 8 == 0)
                record.resize(random() % (record.size() + 8));
            run(seed.code_index, record.size(), record);
        }
    // A mutated dismount may well have found E; nothing fuzzed can have mounted another drive.
    VolumeList list{};
    ASSERT_EQ(control_request(IOCTL_VOLDRV_LIST_VOLUMES, nullptr, 0, &list, sizeof list).status, STATUS_SUCCESS);
    EXPECT_EQ(list.MountedDrives & ~(1u << kernel_drive_e), 0u);
}

TEST_F(ControlFuzz, HeadersOfRandomAndMutatedBytes)
{
    std::vector<std::uint8_t> header(VOLUME_HEADER_SIZE);
    for (int i = 0; i < random_headers; i++) {
        for (auto &byte : header)
            byte = static_cast<std::uint8_t>(random());
        fuzz_with_password(header);
    }
    std::ifstream file(root / "fuzz.qvd", std::ios::binary);
    file.read(reinterpret_cast<char *>(header.data()), VOLUME_HEADER_SIZE);
    ASSERT_EQ(file.gcount(), VOLUME_HEADER_SIZE);
    for (int i = 0; i < mutated_headers; i++) {
        std::vector<std::uint8_t> input = header;
        for (int flips = 1 + random() % 4; flips > 0; flips--)
            input[random() % input.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
        fuzz_with_password(input);
    }
}

} // namespace
} // namespace korvdrv::testing
