/*
 * Checks the answers of the driver's control device on a test machine, mostly for requests it must
 * refuse. Requests go in two ways: through kernel_control and kernel(), which show the driver's
 * own status, and through Win32 calls on the control handle, which show the error a program gets.
 * Mount refusals add a third kind of answer, a result code in the record. Several tests end by
 * listing the volumes, to prove that a refused request left nothing mounted.
 */
#include "OnAMachineWithKorvdrv.h"

namespace korvdrv::testing {
namespace {

using ControlDevice = OnAMachineWithKorvdrv;

TEST_F(ControlDevice, AnswersItsVersion)
{
    ULONG version = 0;
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(control, IOCTL_VOLDRV_GET_VERSION, nullptr, 0, &version, sizeof version, &returned,
                                nullptr));
    EXPECT_EQ(returned, sizeof version);
    EXPECT_EQ(version, static_cast<ULONG>(VOLDRV_VERSION));
}

// Sends each code with a full-sized input but room for one byte less of output than its record,
// and expects a refusal that returns no data.
TEST_F(ControlDevice, RefusesOutputShorterThanTheRecord)
{
    // A control code and the full size in bytes of the record it answers with.
    struct Rule {
        ULONG code;
        ULONG size;
    };
    const Rule rules[] = {
        {IOCTL_VOLDRV_GET_VERSION, 4},        {IOCTL_VOLDRV_MOUNT, sizeof(MountRequest)},
        {IOCTL_VOLDRV_DISMOUNT, 12},          {IOCTL_VOLDRV_PROBE_PATH, sizeof(ProbeRequest)},
        {IOCTL_VOLDRV_GET_ACTIVITY, 212},     {IOCTL_VOLDRV_LIST_VOLUMES, 420},
        {IOCTL_VOLDRV_GET_VOLUME_INFO, 536},  {IOCTL_VOLDRV_RESOLVE_LINK, 1040},
        {IOCTL_VOLDRV_GET_OPEN_COUNT, 4},
    };
    // Must be at least as long as the largest size in the table, because rule.size bytes of it are
    // passed as input.
    std::vector<unsigned char> record(2048, 0);
    for (const Rule &rule : rules) {
        // For the activity record this means 212 bytes in and room for 211 out, so the output
        // length alone is what is wrong.
        auto answer = kernel_control(u"\\??\\Korvdrv", rule.code, record.data(), rule.size, rule.size - 1);
        EXPECT_EQ(answer.status, STATUS_INVALID_PARAMETER) << std::hex << rule.code;
        EXPECT_TRUE(answer.output.empty()) << std::hex << rule.code;
    }
    // The mount code is among those sent, so this shows that it was refused before it had any
    // effect.
    EXPECT_EQ(list_volumes().MountedDrives, 0u);
}

// The first half reads the driver's status directly; the second half shows that a program sees the
// same refusals as ERROR_IO_DEVICE.
TEST_F(ControlDevice, UndefinedCodesAndReadsAreInternalErrors)
{
    for (ULONG code : {0x72010u, 0x7201Cu, 0x72020u, 0x7202Cu, 0x7203Cu, 0x70000u}) {
        auto answer = kernel_control(u"\\??\\Korvdrv", code, nullptr, 0, 64);
        EXPECT_EQ(answer.status, STATUS_DRIVER_INTERNAL_ERROR) << std::hex << code;
    }
    // The device is opened for reading, so the failure below comes from the read request and not
    // from missing access.
    host::CreateFileRequest open{u"\\??\\Korvdrv", GENERIC_READ, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, 0};
    auto opened = kernel().create_file(open);
    ASSERT_TRUE(opened.ok());
    std::byte buffer[512];
    EXPECT_EQ(kernel().read(opened.value().handle, 0, buffer).error(), STATUS_DRIVER_INTERNAL_ERROR);
    kernel().close(opened.value().handle);

    // What a program sees of the same answers.
    uint8_t record[64] = {};
    DWORD returned = 0;
    EXPECT_FALSE(DeviceIoControl(control, 0x70000u, record, sizeof record, record, sizeof record, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_DEVICE));
    EXPECT_FALSE(DeviceIoControl(control, 0x72020u, record, sizeof record, record, sizeof record, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_DEVICE));
    EXPECT_FALSE(ReadFile(control, record, sizeof record, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_DEVICE));
}

TEST_F(ControlDevice, CountsItsOpenHandles)
{
    HANDLE second = CreateFileA(VOLDRV_USER_PATH, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    ULONG count = 0;
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(control, IOCTL_VOLDRV_GET_OPEN_COUNT, nullptr, 0, &count, sizeof count, &returned,
                                nullptr));
    // One handle is the fixture's own control handle, the other is the one opened above.
    EXPECT_EQ(count, 2u);
    CloseHandle(second);
}

// Fills each name to its last character, so a driver that searched for the end would run past the
// array. The driver has to notice this within the field's own length.
TEST_F(ControlDevice, NamesWithoutTheirNulAreRefused)
{
    ProbeRequest probe;
    std::fill(std::begin(probe.Path), std::end(probe.Path), u'x');
    // The bytes outside the path are filled too, so that no stray zero among them can end the name
    // by chance.
    std::memset(probe.Reserved, 'x', sizeof probe.Reserved);
    EXPECT_EQ(kernel_control(u"\\??\\Korvdrv", IOCTL_VOLDRV_PROBE_PATH, &probe, sizeof probe, sizeof probe).status,
              STATUS_INVALID_PARAMETER);
    LinkQuery query;
    std::fill(std::begin(query.LinkName), std::end(query.LinkName), u'x');
    EXPECT_EQ(kernel_control(u"\\??\\Korvdrv", IOCTL_VOLDRV_RESOLVE_LINK, &query, sizeof query, sizeof query).status,
              STATUS_INVALID_PARAMETER);
    // The rest of the request is zeroed and the drive is a valid one, leaving the unterminated
    // path as the reason for refusal.
    MountRequest mount{};
    std::fill(std::begin(mount.VolumePath), std::end(mount.VolumePath), u'x');
    mount.DriveNumber = drive_e;
    EXPECT_EQ(kernel_control(u"\\??\\Korvdrv", IOCTL_VOLDRV_MOUNT, &mount, sizeof mount, sizeof mount).status,
              STATUS_INVALID_PARAMETER);
    // 256 characters of container path leave no room for "\??\" in the 260 the driver keeps.
    MountRequest longer = mount_request("C:\\" + std::string(253, 'a'), "pw", drive_e);
    // "C:\" and 253 letters make 256 characters; the four of the prefix bring them to 260, and the
    // terminator would be the 261st.
    EXPECT_EQ(kernel_control(u"\\??\\Korvdrv", IOCTL_VOLDRV_MOUNT, &longer, sizeof longer, sizeof longer).status,
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(list_volumes().MountedDrives, 0u);
}

TEST_F(ControlDevice, ResolvesLinksAndProbesPaths)
{
    LinkQuery query{};
    const std::u16string name = u"\\??\\C:";
    // Only the characters are copied; the NUL that ends the name comes from the zeroed record.
    std::copy(name.begin(), name.end(), query.LinkName);
    DWORD returned = 0;
    ASSERT_TRUE(send(IOCTL_VOLDRV_RESOLVE_LINK, query, &returned)) << GetLastError();
    EXPECT_EQ(returned, sizeof query);
    // The target's text depends on the machine, so the test asks only that there is one.
    EXPECT_NE(query.Target[0], 0);

    LinkQuery missing{};
    const std::u16string nowhere = u"\\??\\Q:";
    std::copy(nowhere.begin(), nowhere.end(), missing.LinkName);
    // Sent through kernel_control to see the exact status for a link that does not exist.
    EXPECT_EQ(kernel_control(u"\\??\\Korvdrv", IOCTL_VOLDRV_RESOLVE_LINK, &missing, sizeof missing, sizeof missing)
                  .status,
              STATUS_OBJECT_NAME_NOT_FOUND);

    machine.write_file("probe.txt", "here");
    ProbeRequest probe{};
    const std::u16string path = u"\\??\\C:\\probe.txt";
    std::copy(path.begin(), path.end(), probe.Path);
    EXPECT_TRUE(send(IOCTL_VOLDRV_PROBE_PATH, probe)) << GetLastError();
}

// Covers refusals by drive number, mount state, size, password and missing file, and which of them
// come back as a result code and which as a failed request.
TEST_F(ControlDevice, MountAndDismountRefusals)
{
    // Drive 26 creates nothing.
    EXPECT_EQ(mount("C:\\none.qvd", "pw", 26), VOLDRV_ERR_BAD_DRIVE);
    EXPECT_EQ(list_volumes().MountedDrives, 0u);
    EXPECT_EQ(dismount(drive_e), VOLDRV_ERR_NOT_MOUNTED);

    VolumeDetails details{};
    details.DriveNumber = drive_e;
    // Unlike the dismount above, which answers with a result code, a query about a drive that is
    // not mounted fails by status.
    EXPECT_EQ(kernel_control(u"\\??\\Korvdrv", IOCTL_VOLDRV_GET_VOLUME_INFO, &details, sizeof details,
                             sizeof details)
                  .status,
              STATUS_INVALID_PARAMETER);

    // A file just short of the smallest volume is refused by size; one of exactly that size goes
    // on to the header test, which its zeros fail.
    struct SizeCase {
        std::uintmax_t bytes;
        int32_t result;
    };
    // OpenVolume compares the size before it reads the header, so 19455 bytes stop there, while
    // 19456 get as far as DecryptVolumeHeader.
    for (SizeCase size : {SizeCase{19455, VOLDRV_ERR_TOO_SMALL}, SizeCase{19456, VOLDRV_ERR_BAD_PASSWORD}}) {
        machine.write_file("zeros.qvd", std::string(size.bytes, '\0'));
        EXPECT_EQ(mount("C:\\zeros.qvd", "pw"), size.result) << size.bytes;
    }
    EXPECT_EQ(list_volumes().MountedDrives, 0u);

    // A container that cannot be opened is a system failure, so the control call itself fails,
    // whereas the refusals above arrive in the record's result.
    MountRequest absent = mount_request("C:\\absent.qvd", "pw", drive_e);
    EXPECT_FALSE(send(IOCTL_VOLDRV_MOUNT, absent));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
} // namespace korvdrv::testing
