// What the machine itself refuses a program of a user who is not an administrator, whether the
// program asks through the Win32 calls or sends the host its requests straight, past every check
// of the user-mode layer; and what the user, and the machine's owner, still may do.
#include "VolumeImages.h"

#include <winreg.h>
#include <winsvc.h>

#include "host/common/MachineConfig.h"
#include "host/common/Utf16.h"

#include <fstream>

namespace machine::testing {
namespace {

// The tests ask for the same forbidden thing by several routes: Win32 calls, the program's own
// kernel, service and registry interfaces, and the owner's interface. The first two must be
// refused with an access error, while the owner's success on the same request shows that the
// request itself was valid. The fixture takes the administrator rights away and plants known files
// before the machine starts, and its helpers reduce an open to a single error or status. Several
// tests then check that a refusal changed nothing, and that the user's own files and keys stay
// writable.
constexpr const char *system_file = "WINDOWS/system32/kernel.dll";
constexpr const char *system_contents = "system";

class AStandardUsersProgram : public OnARunningMachine {
protected:
    void SetUp() override
    {
        // Rights and files are settled before the base SetUp, so each test begins with kernel.dll
        // as the one file planted in system32. The entry count in ChangesNothingInTheSystemFolder
        // relies on that.
        machine.take_administrator_rights();
        machine.write_file(system_file, system_contents);
        machine.write_file("notes.txt", "mine");
        OnARunningMachine::SetUp();
    }

    // Plugs a disk with a FAT partition as the owner would, and gives the partition's letter.
    char plug_disk()
    {
        std::filesystem::path image = machine.layout().disks() / "data.img";
        write_fat_partition_image(image, "-n DATA");
        // The owner attaches the disk because the same call through kernel() is refused, as
        // PlugsAndUnplugsNoDisk checks.
        auto number = owner().attach_disk(image.string(), {.removable = true});
        EXPECT_TRUE(number.ok());
        // The first letter other than C is taken for the new disk, so a test should plug only one.
        for (const host::DriveLetter &drive : kernel().list_drives())
            if (drive.letter != u'C')
                return static_cast<char>(drive.letter);
        ADD_FAILURE() << "the plugged disk got no letter";
        return '?';
    }

    // Reduces an open to one value, where ERROR_SUCCESS means that it worked. The handle is closed
    // at once, but a file made by CREATE_NEW or OPEN_ALWAYS stays, so a later call with the same
    // path finds it.
    static DWORD error_of_open(const std::string &path, DWORD access, DWORD disposition = OPEN_EXISTING)
    {
        HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return GetLastError();
        CloseHandle(file);
        return ERROR_SUCCESS;
    }

    // The caller chooses in whose name the open is made: kernel() asks as the user's program and
    // owner() as the machine's owner. The default disposition opens only what exists, so a success
    // also proves that the name leads somewhere.
    NTSTATUS status_of_open(host::KernelServices &through, const std::u16string &path, ACCESS_MASK access,
                            ULONG disposition = FILE_OPEN)
    {
        auto opened = through.create_file({path, access, FILE_ATTRIBUTE_NORMAL,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, disposition, 0});
        if (!opened)
            return opened.error();
        // The handle belongs to the interface that opened it, so it is closed through the same
        // one.
        through.close(opened.value().handle);
        return STATUS_SUCCESS;
    }
};

TEST_F(AStandardUsersProgram, NeitherLoadsNorUnloadsADriver)
{
    std::filesystem::create_directories(machine.c_drive("Korvana/Drivers"));
    std::filesystem::copy_file(KORVANA_KORVTEST_DRIVER, machine.c_drive("Korvana/Drivers/KorvTest.sys"));
    constexpr std::u16string_view driver = u"\\Driver\\KorvTest";
    constexpr std::u16string_view image = u"\\??\\C:\\Korvana\\Drivers\\KorvTest.sys";
    EXPECT_EQ(kernel().load_driver(driver, image), STATUS_ACCESS_DENIED);
    // The owner's load uses the same name and image, so the refusal above cannot come from a bad
    // path or file. It must succeed, since the unload checks below need a loaded driver.
    ASSERT_EQ(owner().load_driver(driver, image), STATUS_SUCCESS) << "the image itself loads";
    EXPECT_EQ(kernel().unload_driver(driver), STATUS_ACCESS_DENIED);
    EXPECT_EQ(owner().unload_driver(driver), STATUS_SUCCESS);
}

TEST_F(AStandardUsersProgram, NeitherCreatesNorStartsAServiceEvenAskingTheHostStraight)
{
    // The last error is cleared first, so that the code checked below must come from the refused
    // call and not from an earlier one.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    host::ServiceControl &services = port->services();
    // All three masks ask for the right to create services: the first contains it, the second is
    // it, and the generic write right maps to it.
    for (DWORD rights : {DWORD{SC_MANAGER_ALL_ACCESS}, DWORD{SC_MANAGER_CREATE_SERVICE}, DWORD{GENERIC_WRITE}}) {
        auto manager = services.open_manager(rights);
        ASSERT_FALSE(manager.ok()) << std::hex << rights;
        EXPECT_EQ(manager.error(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << std::hex << rights;
    }
    auto looking = services.open_manager(SC_MANAGER_CONNECT);
    ASSERT_TRUE(looking.ok()) << "the user may still look";
    host::ServiceConfig config{"KorvTest", "KorvTest", SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START,
                               SERVICE_ERROR_NORMAL, "C:\\Korvana\\Drivers\\KorvTest.sys"};
    // A handle opened only for connecting must not serve for creating, so the right is tested
    // again at this call and not just when the manager is opened.
    auto created = services.create_service(looking.value(), config, SERVICE_ALL_ACCESS);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    services.close_handle(looking.value());
}

TEST_F(AStandardUsersProgram, OpensNoDiskNorVolumeForItsData)
{
    char letter = plug_disk();
    // Without a trailing backslash the name, such as \\.\E:, means the volume itself and not its
    // root folder.
    std::string volume = std::string("\\\\.\\") + letter + ":";
    for (DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}, DWORD{GENERIC_READ | GENERIC_WRITE}})
        EXPECT_EQ(error_of_open(volume, access), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << std::hex << access;
    // An access mask of zero asks for neither reading nor writing of data, so this open is allowed
    // where the three above are not.
    EXPECT_EQ(error_of_open(volume, 0), static_cast<DWORD>(ERROR_SUCCESS)) << "asking what the volume is";

    std::u16string dos_letter = {static_cast<char16_t>(letter), u':'};
    auto targets = kernel().query_dos_device(dos_letter);
    // The first target is used below, which needs a list that is not empty.
    ASSERT_TRUE(targets.ok() && !targets.value().empty());
    // These are different routes to the same disk or its volume: two DOS links, the whole disk,
    // its partition, a spelling in lower case and the device the letter points to. A check that
    // compared only one spelling would let another through.
    const std::u16string raw_names[] = {u"\\??\\" + dos_letter,
                                        u"\\GLOBAL??\\" + dos_letter,
                                        u"\\Device\\Harddisk1\\Partition0",
                                        u"\\Device\\Harddisk1\\Partition1",
                                        u"\\device\\harddisk1\\dr1",
                                        targets.value().front()};
    for (const std::u16string &name : raw_names) {
        std::string shown = host::utf8_of(name);
        EXPECT_EQ(status_of_open(kernel(), name, FILE_READ_DATA), STATUS_ACCESS_DENIED) << shown;
        EXPECT_EQ(status_of_open(kernel(), name, FILE_WRITE_DATA), STATUS_ACCESS_DENIED) << shown;
        // The owner opens every name for both reading and writing, which shows that the refusals
        // are about rights and not about names that lead nowhere.
        EXPECT_EQ(status_of_open(owner(), name, FILE_READ_DATA | FILE_WRITE_DATA), STATUS_SUCCESS) << shown;
    }

    std::string on_volume = std::string(1, letter) + ":\\mine.txt";
    EXPECT_EQ(error_of_open(on_volume, GENERIC_WRITE, CREATE_NEW), static_cast<DWORD>(ERROR_SUCCESS))
        << "the files on the volume are the user's";
    EXPECT_EQ(error_of_open(on_volume, GENERIC_READ | GENERIC_WRITE), static_cast<DWORD>(ERROR_SUCCESS));
    // The device name followed by a path reaches a file on the volume, so it is allowed although
    // the bare device name was refused above.
    EXPECT_EQ(status_of_open(kernel(), targets.value().front() + u"\\mine.txt", FILE_READ_DATA | FILE_WRITE_DATA),
              STATUS_SUCCESS);
    // The trailing backslash makes the difference: with it the name is the root folder, without it
    // the volume's raw data.
    EXPECT_EQ(status_of_open(kernel(), u"\\??\\" + dos_letter + u"\\", FILE_LIST_DIRECTORY), STATUS_SUCCESS)
        << "and so is its root";
}

TEST_F(AStandardUsersProgram, ChangesNothingInTheSystemFolder)
{
    EXPECT_EQ(error_of_open("C:\\WINDOWS\\system32\\new.dll", GENERIC_WRITE, CREATE_NEW),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Windows file names ignore case, so the folder must be protected in whatever case it is
    // spelled.
    EXPECT_EQ(error_of_open("C:\\windows\\SYSTEM32\\kernel.dll", GENERIC_WRITE),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(error_of_open("C:\\WINDOWS\\system32\\kernel.dll", GENERIC_READ, OPEN_ALWAYS),
              static_cast<DWORD>(ERROR_SUCCESS))
        << "opening what is there creates nothing";
    // The same disposition as above would have to create this file, because it does not exist, and
    // so it is refused even though only reading is asked for.
    EXPECT_EQ(error_of_open("C:\\WINDOWS\\system32\\other.dll", GENERIC_READ, OPEN_ALWAYS),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(DeleteFileA("C:\\WINDOWS\\system32\\kernel.dll"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(CreateDirectoryA("C:\\WINDOWS\\Mine", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(MoveFileA("C:\\notes.txt", "C:\\WINDOWS\\system32\\notes.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Moving a file out removes it from the folder, so it counts as a change there just as moving
    // one in does.
    EXPECT_FALSE(MoveFileA("C:\\WINDOWS\\system32\\kernel.dll", "C:\\kernel.dll"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // Each name ends up below WINDOWS by another route: a drive letter in either case, the
    // DosDevices alias, dot segments, or the device behind C:. For example,
    // C:\Temp\..\WINDOWS\raw.dll is C:\WINDOWS\raw.dll once resolved, so the rule has to hold for
    // the resolved path and not for the text.
    const std::u16string raw_names[] = {u"\\??\\C:\\WINDOWS\\system32\\raw.dll", u"\\??\\c:\\windows\\raw.dll",
                                        u"\\DosDevices\\C:\\WINDOWS\\raw.dll",
                                        u"\\??\\C:\\Temp\\..\\WINDOWS\\raw.dll",
                                        u"\\??\\C:\\.\\WINDOWS\\system32\\raw.dll",
                                        u"\\Device\\HostFolderC\\WINDOWS\\raw.dll"};
    for (const std::u16string &name : raw_names)
        EXPECT_EQ(status_of_open(kernel(), name, FILE_WRITE_DATA, FILE_CREATE), STATUS_ACCESS_DENIED)
            << host::utf8_of(name);
    // Renaming needs a handle opened with DELETE access. The one handle serves both attempts, so
    // the second also shows that the refused one left the file where it was.
    auto notes = kernel().create_file({u"\\??\\C:\\notes.txt", DELETE, 0, 0, FILE_OPEN, 0});
    ASSERT_TRUE(notes.ok());
    EXPECT_EQ(kernel().rename(notes.value().handle, u"\\??\\C:\\WINDOWS\\notes.txt", false), STATUS_ACCESS_DENIED);
    EXPECT_EQ(kernel().rename(notes.value().handle, u"\\??\\C:\\renamed.txt", false), STATUS_SUCCESS)
        << "outside it the user renames what is theirs";
    kernel().close(notes.value().handle);

    // The outcome is read straight from the Linux folder behind C:, so it does not depend on what
    // the machine reports.
    std::ifstream system(machine.c_drive(system_file));
    std::string contents;
    std::getline(system, contents);
    EXPECT_EQ(contents, system_contents);
    // The single entry is kernel.dll, so neither new.dll, other.dll, raw.dll nor the moved
    // notes.txt was created there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine.c_drive("WINDOWS/system32")),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("WINDOWS/raw.dll")));
    EXPECT_EQ(error_of_open("C:\\mine.txt", GENERIC_WRITE, CREATE_NEW), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(AStandardUsersProgram, DefinesNoDosDeviceEveryProgramWouldSee)
{
    SetLastError(ERROR_SUCCESS);
    // The flag makes the target count as a device path as it stands, the same one that is given to
    // the kernel call below.
    EXPECT_FALSE(DefineDosDeviceA(DDD_RAW_TARGET_PATH, "Q:", "\\Device\\HostFolderC"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DefineDosDeviceA(DDD_REMOVE_DEFINITION, "C:", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(kernel().define_dos_device(u"Q:", u"\\Device\\HostFolderC"), STATUS_ACCESS_DENIED);
    EXPECT_EQ(kernel().remove_dos_device(u"C:", nullptr), STATUS_ACCESS_DENIED);
    char targets[256];
    // A length other than zero means that the name is still defined, so neither attempt to remove
    // C: took effect; the zero for Q: shows that nothing was defined either.
    EXPECT_NE(QueryDosDeviceA("C:", targets, sizeof targets), 0u) << "C: is still there";
    EXPECT_EQ(QueryDosDeviceA("Q:", targets, sizeof targets), 0u);

    // The owner's definition of the same name and target succeeds, so the refusals were about
    // rights; it is removed again at once.
    ASSERT_EQ(owner().define_dos_device(u"Q:", u"\\Device\\HostFolderC"), STATUS_SUCCESS);
    EXPECT_EQ(owner().remove_dos_device(u"Q:", nullptr), STATUS_SUCCESS);
}

TEST_F(AStandardUsersProgram, PlugsAndUnplugsNoDisk)
{
    std::filesystem::path image = machine.layout().disks() / "blank.img";
    // The image is 65536 zero bytes, or 128 sectors of 512, with no partition table; attaching
    // needs no file system. The temporary stream closes at the end of the statement, so the file
    // is complete before it is attached.
    std::ofstream(image) << std::string(65536, '\0');
    EXPECT_EQ(kernel().attach_disk(image.string(), {.removable = true}).error(), STATUS_ACCESS_DENIED);
    EXPECT_TRUE(kernel().list_disks().empty());
    auto plugged = owner().attach_disk(image.string(), {.removable = true});
    ASSERT_TRUE(plugged.ok());
    EXPECT_EQ(kernel().detach_disk(plugged.value(), false), STATUS_ACCESS_DENIED);
    // The disk must still be listed after the refused detach, which the owner's detach then
    // confirms by succeeding.
    EXPECT_EQ(kernel().list_disks().size(), 1u);
    EXPECT_EQ(owner().detach_disk(plugged.value(), false), STATUS_SUCCESS);
}

TEST_F(AStandardUsersProgram, ChangesNoMachineKeyButItsOwnKeys)
{
    plug_disk(); // which the machine keeps under HKLM\\SYSTEM
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvana", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              static_cast<LONG>(ERROR_ACCESS_DENIED));
    // The key exists because the disk was plugged above, so the refusal is about the access asked
    // for and not about a missing key.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM", 0, KEY_SET_VALUE, &key), static_cast<LONG>(ERROR_ACCESS_DENIED));

    host::RegistryControl &registry = port->registry();
    EXPECT_EQ(registry.create_key(host::registry_root::local_machine, "SOFTWARE\\Korvana", 0, KEY_ALL_ACCESS).error(),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(registry.open_key(host::registry_root::local_machine, "SYSTEM", KEY_ALL_ACCESS).error(),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    auto system = registry.open_key(host::registry_root::local_machine, "SYSTEM", KEY_READ);
    ASSERT_TRUE(system.ok()) << "the user may still read";
    const std::byte value[sizeof(DWORD)]{};
    // The handle was opened for reading only, so it must not carry a write even when the request
    // bypasses the Win32 layer.
    EXPECT_EQ(registry.set_value(system.value(), "Mine", REG_DWORD, value), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    registry.close_key(system.value());

    DWORD one = 1;
    // The same subkey that was refused under the machine's root is allowed under the user's own.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Korvana", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(RegSetValueExA(key, "Mine", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&one), sizeof one),
              static_cast<LONG>(ERROR_SUCCESS));
    RegCloseKey(key);
}

} // namespace
} // namespace machine::testing
