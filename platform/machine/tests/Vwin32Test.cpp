// The VWIN32 device of a machine set to Windows 98: absolute sector reads and writes and the
// logical-volume locks, called as a Windows 98 disk tool calls them and judged against the image.
#include "DamagedVolumes.h"

#include "host/common/MachineConfig.h"

#include <vwin32.h>

namespace machine::testing {
namespace {

// Checks that a machine configured as Windows 98 answers VWIN32 requests for sector access and
// volume locks, and that an NT-family one has no such device. The disk tests build a FAT image,
// plug it in as a drive and send requests through the Vwin32 wrapper, which packs a disk-I/O
// record and a register block into DeviceIoControl. Outcomes show in the carry flag and EAX, and
// transferred bytes are compared with the image file itself. A write needs its locks taken first
// and as many unlocks afterwards. The last test checks the allocator on whose low addresses the
// wrapper's 32-bit registers depend.
constexpr std::uint32_t block_sectors = 8;

// Windows 98 in machine.conf, which every call of this process reads afresh.
void set_windows_98(const host::MachineLayout &layout)
{
    auto config = host::load_machine_config(layout.config());
    // A fatal assertion leaves only this helper, but since it is called from SetUp, googletest
    // then skips the test body.
    ASSERT_TRUE(config.ok());
    config.value().family = "9x";
    config.value().major_version = 4;
    config.value().minor_version = 10;
    config.value().build_number = 1998;
    config.value().service_pack = "";
    // The temporary stream is flushed and closed at the end of the statement, so the next call
    // that reads the configuration finds the whole text.
    std::ofstream(layout.config()) << host::format_machine_config(config.value());
}

// The device and one low block holding the disk-I/O record and the sectors' buffer, as the
// 32-bit addresses of the registers need.
class Vwin32 {
public:
    Vwin32()
    {
        // A failed open gives INVALID_HANDLE_VALUE, not null. The constructor asserts nothing, so
        // a test must check opened() before it makes a call.
        device_ = CreateFileA("\\\\.\\vwin32", 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        // The record lies at offset 0 and the sector buffer directly behind it, so one allocation
        // keeps both addresses within 32 bits.
        block_ = static_cast<unsigned char *>(
            VirtualAlloc(nullptr, sizeof(DISKIO) + block_sectors * sector_bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~Vwin32()
    {
        if (device_ != INVALID_HANDLE_VALUE)
            CloseHandle(device_);
        if (block_)
            VirtualFree(block_, 0, MEM_RELEASE);
    }
    // A copy would close the same handle and release the same block a second time.
    Vwin32(const Vwin32 &) = delete;
    Vwin32 &operator=(const Vwin32 &) = delete;

    bool opened() const { return device_ != INVALID_HANDLE_VALUE && block_ != nullptr; }
    unsigned char *sectors() { return block_ + sizeof(DISKIO); }
    // Keeps the low 32 bits only, so the result is a usable address just for memory below 4 GiB,
    // as the VirtualAlloc block is.
    static DWORD address_of(const void *p) { return static_cast<DWORD>(reinterpret_cast<DWORD_PTR>(p)); }

    // The call's registers after it; carry set on entry, as callers do.
    DIOC_REGISTERS call(DWORD code, DIOC_REGISTERS registers)
    {
        // With carry set beforehand, a request that leaves the flags untouched reads as a failure;
        // success needs the device to clear it.
        registers.reg_Flags = CARRY_FLAG;
        DWORD returned = 0;
        // Two results are kept apart: DeviceIoControl succeeds whenever the device took the
        // request, while a refusal by the DOS function shows in the carry flag. One struct serves
        // as input and output, and as a by-value parameter it leaves the caller's registers
        // unchanged.
        EXPECT_TRUE(DeviceIoControl(device_, code, &registers, sizeof registers, &registers, sizeof registers,
                                    &returned, nullptr));
        EXPECT_EQ(returned, sizeof registers);
        return registers;
    }

    // Moves sectors between the volume and sectors(), counted from the start of the partition. For
    // a write the caller fills sectors() beforehand; building the record does not disturb that
    // data. The letter must be upper case, because the drive number is its distance from 'A'.
    DIOC_REGISTERS transfer(char letter, DWORD first, WORD count, bool write, bool fat32)
    {
        DISKIO io{first, count, address_of(sectors())};
        // The device gets the record by a 32-bit address, which a local variable's address may not
        // fit, so the record is copied into the low block.
        std::memcpy(block_, &io, sizeof io);
        DIOC_REGISTERS registers{};
        registers.reg_EBX = address_of(block_);
        registers.reg_ECX = VWIN32_DISKIO_RECORD;
        if (fat32) {
            registers.reg_EAX = VWIN32_EXT_ABS_DISK_RW;
            // This call counts drives from 1, INT 25h and 26h from 0: drive D is 4 here and 3 in
            // EAX below.
            registers.reg_EDX = drive_number(letter);
            registers.reg_ESI = write ? VWIN32_EXT_ABS_WRITE : VWIN32_EXT_ABS_READ;
            return call(VWIN32_DIOC_DOS_DRIVEINFO, registers);
        }
        registers.reg_EAX = static_cast<DWORD>(letter - 'A');
        return call(write ? VWIN32_DIOC_DOS_INT26 : VWIN32_DIOC_DOS_INT25, registers);
    }

    DIOC_REGISTERS lock_call(char letter, DWORD minor_code, DWORD level = 0, DWORD permissions = 0)
    {
        DIOC_REGISTERS registers{};
        registers.reg_EAX = VWIN32_IOCTL_GENERIC_BLOCK;
        registers.reg_ECX = minor_code;
        // The low byte carries the drive and the next byte the lock level: drive D at level 2
        // gives 4 + 512 = 0x204.
        registers.reg_EBX = drive_number(letter) + 256 * level;
        registers.reg_EDX = permissions;
        return call(VWIN32_DIOC_DOS_IOCTL, registers);
    }
    bool lock(char letter, DWORD level) { return carry_clear(lock_call(letter, VWIN32_LOCK_LOGICAL_VOLUME, level, 0)); }
    bool unlock(char letter) { return carry_clear(lock_call(letter, VWIN32_UNLOCK_LOGICAL_VOLUME)); }

    static bool carry_clear(const DIOC_REGISTERS &registers) { return !(registers.reg_Flags & CARRY_FLAG); }
    HANDLE device() const { return device_; }

private:
    static DWORD drive_number(char letter) { return static_cast<DWORD>(letter - 'A' + 1); }

    HANDLE device_ = INVALID_HANDLE_VALUE;
    unsigned char *block_ = nullptr;
};

// Reads the image file directly, past the device under test, with sectors counted from the
// partition's start as in transfer(). Bytes that cannot be read stay zero, so a short read is not
// reported.
std::vector<unsigned char> image_sectors(const std::filesystem::path &disk, std::uint32_t first, std::uint32_t count)
{
    std::vector<unsigned char> bytes(std::size_t{count} * sector_bytes);
    std::ifstream in(disk, std::ios::binary);
    // The product is formed in 64 bits so that a high sector number cannot wrap the byte offset.
    in.seekg(static_cast<std::streamoff>(partition_offset + std::uint64_t{first} * sector_bytes));
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

class OnAWindows98Machine : public OnAPluggedVolume {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that the configuration rewritten next is that of the
        // machine it leaves ready.
        OnAPluggedVolume::SetUp();
        set_windows_98(machine.layout());
    }
};

TEST_F(OnARunningMachine, TheNtFamilyHasNoVwin32Device)
{
    // This fixture leaves the configuration as it is, so the same open that succeeds under Windows
    // 98 must fail here as if the name did not exist.
    HANDLE device = CreateFileA("\\\\.\\VWIN32", 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    EXPECT_EQ(device, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
}

TEST_F(OnAWindows98Machine, VersionIsThatOfWindows98)
{
    // The major version is in the lowest byte and the minor in the one above, so 4.10 makes the
    // low word 0x0A04.
    DWORD version = GetVersion();
    EXPECT_NE(version & 0x80000000u, 0u) << "the high bit tells Windows 9x";
    EXPECT_EQ(version & 0xFFu, 4u);
    EXPECT_EQ((version >> 8) & 0xFFu, 10u);
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
    EXPECT_EQ(info.dwMajorVersion, 4u);
    EXPECT_EQ(info.dwMinorVersion, 10u);
    EXPECT_EQ(info.dwBuildNumber, 0x040A07CEu) << "9x: the version in the high word, build 1998 in the low";
}

struct FatCase {
    const char *options;
    std::uint32_t kib; // 0: the whole partition
    bool fat32;        // 7305h rather than INT 25h/26h
};
// The small size suits FAT12, which can address fewer than 4085 clusters. With 512-byte sectors,
// 4096 KiB are 8192 sectors, so sector 3000, written in a later test, still lies inside.
const FatCase fat_cases[] = {{"-F 12", 4096, false}, {"-F 16", 0, false}, {"-F 32", 0, true}};

TEST_F(OnAWindows98Machine, SectorsReadThroughVwin32AreThoseOfTheImage)
{
    for (const FatCase &c : fat_cases) {
        SCOPED_TRACE(c.options);
        std::filesystem::path disk = machine.layout().disks() / "part.img";
        write_fat_partition_image(disk, c.options, c.kib);
        std::string root = plug(disk, false);
        {
            // The inner scope closes the device before the volume is unplugged. The image is then
            // removed, since the next case uses the same path.
            Vwin32 vwin32;
            ASSERT_TRUE(vwin32.opened()) << GetLastError();
            // The starts take in the volume's first sector and two that are not multiples of the
            // eight-sector transfer; the last one covers sectors 37 to 44.
            for (std::uint32_t first : {0u, 1u, 37u}) {
                DIOC_REGISTERS after = vwin32.transfer(root[0], first, block_sectors, false, c.fat32);
                ASSERT_TRUE(Vwin32::carry_clear(after)) << "error " << after.reg_EAX;
                std::vector<unsigned char> expected = image_sectors(disk, first, block_sectors);
                EXPECT_EQ(std::memcmp(vwin32.sectors(), expected.data(), expected.size()), 0) << "from " << first;
            }
        }
        unplug();
        std::filesystem::remove(disk);
    }
}

// The sequence a Windows 98 scrubber writes by: lock level 2, then 3, ask whether anybody else
// wrote, write, unlock twice.
TEST_F(OnAWindows98Machine, WriteLandsUnderTheLockAndIsRefusedWithoutIt)
{
    for (const FatCase &c : fat_cases) {
        SCOPED_TRACE(c.options);
        std::filesystem::path disk = machine.layout().disks() / "part.img";
        write_fat_partition_image(disk, c.options, c.kib);
        std::string root = plug(disk, false);
        ASSERT_TRUE(write_file(root + "kept.txt", "still here"));
        constexpr std::uint32_t target = 3000; // a free data sector of every case's volume
        // Taken before any write, so the final comparison shows that the sector really changed.
        std::vector<unsigned char> before = image_sectors(disk, target, 1);
        {
            Vwin32 vwin32;
            ASSERT_TRUE(vwin32.opened());
            std::memset(vwin32.sectors(), 0xA5, sector_bytes);
            // The buffer already holds the pattern, so if this write slipped through, it would put
            // real data on the disk; both the carry flag and the error code must tell of the
            // refusal.
            DIOC_REGISTERS unlocked = vwin32.transfer(root[0], target, 1, true, c.fat32);
            EXPECT_FALSE(Vwin32::carry_clear(unlocked)) << "no sector is written without a lock";
            EXPECT_EQ(unlocked.reg_EAX, static_cast<DWORD>(ERROR_ACCESS_DENIED));

            // Each granted lock adds a level of nesting, which is why two unlocks follow below.
            ASSERT_TRUE(vwin32.lock(root[0], 2));
            ASSERT_TRUE(vwin32.lock(root[0], 3));
            DIOC_REGISTERS state = vwin32.lock_call(
                root[0], c.fat32 ? VWIN32_GET_LOCK_FLAG_STATE32 : VWIN32_GET_LOCK_FLAG_STATE);
            EXPECT_TRUE(Vwin32::carry_clear(state));
            EXPECT_EQ(state.reg_EAX & 0xFFFFu, 0u) << "nobody else wrote the locked volume";
            std::memset(vwin32.sectors(), 0xA5, sector_bytes);
            EXPECT_TRUE(Vwin32::carry_clear(vwin32.transfer(root[0], target, 1, true, c.fat32)));
            // Clearing the buffer means the pattern can come back only from the volume, not from
            // what the write left in memory.
            std::memset(vwin32.sectors(), 0, sector_bytes);
            EXPECT_TRUE(Vwin32::carry_clear(vwin32.transfer(root[0], target, 1, false, c.fat32)));
            EXPECT_EQ(vwin32.sectors()[sector_bytes - 1], 0xA5) << "the write reads back";
            EXPECT_TRUE(vwin32.unlock(root[0]));
            EXPECT_TRUE(vwin32.unlock(root[0]));
        }
        EXPECT_EQ(read_file(root + "kept.txt"), "still here") << "the volume mounts again after the write";
        unplug();
        // The image is read only after the unplug, so the check is on what reached the file and
        // not on a view through the mounted volume.
        std::vector<unsigned char> after = image_sectors(disk, target, 1);
        EXPECT_NE(after, before);
        EXPECT_EQ(after, std::vector<unsigned char>(sector_bytes, 0xA5)) << "the write landed in the image";
        EXPECT_EQ(image_sectors(disk, target + 1, 1), std::vector<unsigned char>(sector_bytes, 0)) << "and only there";
        // The target sector belongs to no file, so overwriting it must leave the file system
        // consistent.
        EXPECT_EQ(fsck_fat_of(disk), 0);
        std::filesystem::remove(disk);
    }
}

TEST_F(OnAWindows98Machine, LockIsRefusedWhileAFileIsOpenAndNestsOnceGranted)
{
    std::filesystem::path disk = machine.layout().disks() / "part.img";
    write_fat_partition_image(disk, "-F 16");
    std::string root = plug(disk, false);
    ASSERT_TRUE(write_file(root + "open.txt", "held open"));
    Vwin32 vwin32;
    ASSERT_TRUE(vwin32.opened());
    HANDLE open_file =
        CreateFileA((root + "open.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open_file, INVALID_HANDLE_VALUE);
    // The handle that blocks the lock belongs to this same process; being the caller's own does
    // not exempt it.
    DIOC_REGISTERS refused = vwin32.lock_call(root[0], VWIN32_LOCK_LOGICAL_VOLUME, 1, 1);
    EXPECT_FALSE(Vwin32::carry_clear(refused));
    EXPECT_EQ(refused.reg_EAX, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The flag query sets carry on a volume that is not locked, so it serves here and below as a
    // probe for whether a lock is held.
    EXPECT_FALSE(Vwin32::carry_clear(vwin32.lock_call(root[0], VWIN32_GET_LOCK_FLAG_STATE)))
        << "a refused lock leaves the volume unlocked";
    CloseHandle(open_file);

    ASSERT_TRUE(vwin32.lock(root[0], 1));
    ASSERT_TRUE(vwin32.lock(root[0], 2));
    EXPECT_EQ(CreateFileA((root + "open.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                          nullptr),
              INVALID_HANDLE_VALUE)
        << "the lock keeps others out";
    // Two locks were granted, so the first unlock leaves one, the second frees the volume and a
    // third has nothing to release.
    EXPECT_TRUE(vwin32.unlock(root[0]));
    EXPECT_TRUE(Vwin32::carry_clear(vwin32.lock_call(root[0], VWIN32_GET_LOCK_FLAG_STATE))) << "one level left";
    EXPECT_TRUE(vwin32.unlock(root[0]));
    EXPECT_FALSE(vwin32.unlock(root[0])) << "nothing left to unlock";
    EXPECT_EQ(read_file(root + "open.txt"), "held open") << "an unwritten volume is only unlocked";
    EXPECT_FALSE(vwin32.lock(root[0], 4)) << "levels run from 0 to 3";
}

TEST_F(OnAWindows98Machine, BadRequestsSetCarryOrFailTheCall)
{
    std::filesystem::path disk = machine.layout().disks() / "part.img";
    write_fat_partition_image(disk, "-F 16");
    std::string root = plug(disk, false);
    Vwin32 vwin32;
    ASSERT_TRUE(vwin32.opened());

    // The buffer address is valid, so what must be refused is the place of the record itself, on
    // the stack.
    DISKIO outside{0, 1, Vwin32::address_of(vwin32.sectors())};
    DIOC_REGISTERS registers{};
    registers.reg_EAX = static_cast<DWORD>(root[0] - 'A');
    registers.reg_ECX = VWIN32_DISKIO_RECORD;
    registers.reg_EBX = Vwin32::address_of(&outside); // not in a VirtualAlloc block
    EXPECT_FALSE(Vwin32::carry_clear(vwin32.call(VWIN32_DIOC_DOS_INT25, registers)));

    struct Case {
        const char *what;
        // Lambdas without captures convert to plain function pointers, so each case gets the
        // device and the drive letter as arguments.
        DIOC_REGISTERS (*run)(Vwin32 &, char);
    };
    // The first case asks for 16 sectors where the block was sized for 8. With 512-byte sectors
    // and 4 KiB pages, the block rounds up to 8192 bytes, and 16 sectors behind the record end
    // just past that.
    const Case cases[] = {
        {"buffer past its block's end, whole pages counted",
         [](Vwin32 &v, char letter) { return v.transfer(letter, 0, 2 * block_sectors, false, false); }},
        {"no such drive", [](Vwin32 &v, char) { return v.transfer('Q', 0, 1, false, false); }},
        {"sector past the volume's end", [](Vwin32 &v, char letter) { return v.transfer(letter, 0x7FFFFFF0, 1, false, false); }},
        {"7305h without a drive",
         [](Vwin32 &v, char) {
             // EDX stays 0, which names no drive because this call counts them from 1.
             DIOC_REGISTERS r{};
             r.reg_EAX = VWIN32_EXT_ABS_DISK_RW;
             r.reg_ECX = VWIN32_DISKIO_RECORD;
             return v.call(VWIN32_DIOC_DOS_DRIVEINFO, r);
         }},
        {"ECX not 0FFFFh",
         [](Vwin32 &v, char letter) {
             // ECX stays 0, so the request lacks the marker that EBX points to a disk-I/O record.
             DIOC_REGISTERS r{};
             r.reg_EAX = static_cast<DWORD>(letter - 'A');
             return v.call(VWIN32_DIOC_DOS_INT25, r);
         }},
        {"an IOCTL other than 440Dh",
         [](Vwin32 &v, char letter) {
             DIOC_REGISTERS r{};
             r.reg_EAX = 0x4400;
             r.reg_EBX = static_cast<DWORD>(letter - 'A' + 1);
             return v.call(VWIN32_DIOC_DOS_IOCTL, r);
         }},
        {"a 440Dh minor code the device does not know",
         [](Vwin32 &v, char letter) { return v.lock_call(letter, 0x0860); }},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(Vwin32::carry_clear(c.run(vwin32, root[0]))) << c.what;

    DIOC_REGISTERS short_block{};
    DWORD returned = 0;
    // Called directly because call() expects DeviceIoControl to succeed. A register block four
    // bytes short fails the whole call with a Win32 error, not with carry.
    EXPECT_FALSE(DeviceIoControl(vwin32.device(), VWIN32_DIOC_DOS_INT25, &short_block, sizeof short_block - 4,
                                 &short_block, sizeof short_block, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    constexpr DWORD int13_code = 4; // a VWIN32 request this device does not answer
    EXPECT_FALSE(DeviceIoControl(vwin32.device(), int13_code, &short_block, sizeof short_block, &short_block,
                                 sizeof short_block, &returned, nullptr));
}

TEST(VirtualMemory, BlocksLieBelow4GiBAndAreFreedOnce)
{
    void *block = VirtualAlloc(nullptr, 10, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(block, nullptr);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(block), std::uintptr_t{1} << 32);
    // Ten bytes were asked for, but memory is committed in whole pages, so all 4096 bytes must be
    // writable.
    std::memset(block, 0x5A, 4096); // whole pages
    // The refused release must leave the block intact, since the next line frees it from its true
    // start.
    EXPECT_FALSE(VirtualFree(static_cast<char *>(block) + 1, 0, MEM_RELEASE)) << "only a block's start frees it";
    EXPECT_TRUE(VirtualFree(block, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(block, 0, MEM_RELEASE));
    EXPECT_EQ(VirtualAlloc(nullptr, 10, MEM_COMMIT, 0x40), nullptr) << "only read-write pages";
}

} // namespace
} // namespace machine::testing
