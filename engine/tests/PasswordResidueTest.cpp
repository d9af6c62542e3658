// A mount's password lives in the program only for as long as the request, and in the kernel
// host only until the driver has derived the volume's keys: afterwards it is found in neither
// process's memory, in narrow characters or in UTF-16, while the volume is mounted nor after.
// A password kept in a registry value is gone from both once the value is deleted.
#include "MemorySearch.h"
#include "OnAMachineForTheEngine.h"

#include "base/Wipe.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <random>

namespace engine::testing {
namespace {

using base::testing::describe;
using base::testing::find_in_process;
using base::testing::MaskedText;
using base::testing::Sighting;

constexpr int chain_aes = 1;
constexpr uint64_t volume_sectors = 64;
constexpr std::size_t password_length = 24;
constexpr const char *container_name = "Residue.qvd";
constexpr uint32_t drive_f = 5;

class PasswordResidue : public OnAMachineWithTheClient {
protected:
    void SetUp() override
    {
        // The host leaves the process that starts it; as a subreaper this process stays its
        // parent, which is what reading its memory needs where ptrace is limited to descendants.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        OnAMachineWithTheClient::SetUp();
        std::ifstream(machine.layout().pid_file()) >> host;
        ASSERT_GT(host, 0);
        make_password();
    }
    void TearDown() override
    {
        base::wipe(password, sizeof password);
        OnAMachineWithTheClient::TearDown();
        waitpid(host, nullptr, 0);
    }

    // Random letters and digits put together here, so that the password is in no image and in
    // no argument list but the ones the test wipes.
    void make_password()
    {
        static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device random;
        for (std::size_t i = 0; i < password_length; i++) {
            password[i] = alphabet[random() % (sizeof alphabet - 1)];
            traces.append(password[i]);
        }
        password[password_length] = 0;
    }

    // The container, written by the volume maker from a command line that is wiped once it ran.
    std::string make_container()
    {
        std::filesystem::path path = machine.c_drive(container_name);
        char command[4096];
        int length = std::snprintf(command, sizeof command, "%s '%s' %d '%s' %llu", MAKE_VOLUME_PROGRAM,
                                   path.c_str(), chain_aes, password,
                                   static_cast<unsigned long long>(volume_sectors));
        EXPECT_LT(static_cast<std::size_t>(length), sizeof command);
        EXPECT_EQ(std::system(command), 0);
        base::wipe(command, sizeof command);
        return std::string("C:\\") + container_name;
    }

    std::vector<Sighting> in_program() const { return find_in_process(getpid(), traces.patterns()); }
    // The search reads the host at all: the driver keeps the container's name while the volume is mounted.
    bool host_holds_container_name() const
    {
        return !find_in_process(host, MaskedText(container_name).patterns()).empty();
    }
    void expect_no_trace(const std::string &when) const
    {
        EXPECT_EQ(describe(find_in_process(host, traces.patterns())), "") << "in the kernel host " << when;
        EXPECT_EQ(describe(in_program()), "") << "in the program " << when;
    }

    pid_t host = 0;
    char password[password_length + 1] = {};
    MaskedText traces;
};

// The program's path: the engine's mount record, the client's request, and the requests that
// follow a mount (the mount list, the drive's arrival), which may reuse what the mount left.
TEST_F(PasswordResidue, AMountThroughTheClientLeavesItInNeitherProcess)
{
    std::string path = make_container();
    // The search sees the password where it still is.
    EXPECT_FALSE(in_program().empty());
    ASSERT_TRUE(client.Mount(path.c_str(), "F:\\", password));
    base::wipe(password, sizeof password);
    EXPECT_TRUE(host_holds_container_name());
    expect_no_trace("while mounted");

    ASSERT_TRUE(client.Unmount("F:\\", 0));
    expect_no_trace("after the unmount");
}

// One bare request and nothing after it: no later request has overwritten what the host
// received, decoded and answered.
TEST_F(PasswordResidue, AMountRequestLeavesItInNeitherProcess)
{
    std::string path = make_container();
    HANDLE control = CreateFileA(VOLDRV_USER_PATH, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(control, INVALID_HANDLE_VALUE) << GetLastError();
    MountRequest request{};
    std::copy(path.begin(), path.end(), request.VolumePath);
    std::memcpy(request.Password, password, password_length);
    request.PasswordLength = password_length;
    request.DriveNumber = drive_f;
    base::wipe(password, sizeof password);
    DWORD returned = 0;
    BOOL sent = DeviceIoControl(control, IOCTL_VOLDRV_MOUNT, &request, sizeof request, &request, sizeof request,
                                &returned, nullptr);
    int32_t result = request.Result;
    // The driver wiped the password in what it gave back; the request's own copy is this test's.
    base::wipe(&request, sizeof request);
    ASSERT_TRUE(sent) << GetLastError();
    ASSERT_EQ(result, VOLDRV_OK);
    EXPECT_TRUE(host_holds_container_name());
    expect_no_trace("while mounted");

    DismountRequest dismount{drive_f, 0, -1};
    EXPECT_TRUE(DeviceIoControl(control, IOCTL_VOLDRV_DISMOUNT, &dismount, sizeof dismount, &dismount,
                                sizeof dismount, &returned, nullptr));
    EXPECT_EQ(dismount.Result, VOLDRV_OK);
    CloseHandle(control);
    expect_no_trace("after the unmount");
}

// A password a program keeps in a registry value goes through the same buffers both ways; once
// the value is deleted, the registry's copy is gone too. The value is a record of a size the
// search never allocates, so that a freed copy left unwiped stays to be found.
TEST_F(PasswordResidue, ARegistryValueOnceDeletedLeavesItInNeitherProcess)
{
    constexpr std::size_t record_size = 900;
    constexpr std::size_t password_offset = 524;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Residue", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    char record[record_size] = {};
    std::memcpy(record + password_offset, password, password_length);
    base::wipe(password, sizeof password);
    ASSERT_EQ(RegSetValueExA(key, "Kept", 0, REG_BINARY, reinterpret_cast<const BYTE *>(record), record_size),
              ERROR_SUCCESS);
    char read_back[record_size] = {};
    DWORD size = sizeof read_back;
    EXPECT_EQ(RegQueryValueExA(key, "Kept", nullptr, nullptr, reinterpret_cast<BYTE *>(read_back), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(read_back, record, record_size), 0);
    base::wipe(read_back, sizeof read_back);
    base::wipe(record, sizeof record);
    EXPECT_EQ(RegDeleteValueA(key, "Kept"), ERROR_SUCCESS);
    RegCloseKey(key);
    expect_no_trace("after the value was deleted");
}

} // namespace
} // namespace engine::testing
