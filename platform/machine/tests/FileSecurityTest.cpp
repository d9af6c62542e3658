// The security of files and the named streams of NTFS on a booted machine, judged afterwards by
// ntfs-3g's own tools reading the image.
#include "OnARunningMachine.h"
#include "VolumeImages.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace machine::testing;

namespace {

// Writes a partitioned image whose volume is what mkntfs made.
void write_ntfs_partition_image(const fs::path &disk)
{
    // The partitioned disk has to exist first, because the finished volume is copied into its
    // partition below.
    write_partitioned_image(disk);
    fs::path volume = disk;
    volume += ".made";
    // resize_file works only on a file that is there, so an empty one is made first and then grown
    // to the partition's exact size, from which mkntfs takes the size of the volume.
    std::ofstream(volume, std::ios::binary | std::ios::trunc).close();
    // The cast stands before the multiplication, so the byte count is computed in 64 bits whatever
    // type the constants have.
    fs::resize_file(volume, static_cast<std::uint64_t>(partition_sectors) * sector_bytes);
    // -Q skips zeroing and checking the sectors, and -F lets mkntfs work on a plain file where it
    // expects a block device.
    std::string command = "mkntfs -Q -F -L SECURE ";
    command += volume.string();
    ASSERT_EQ(run(tool(command)).exit_code, 0);
    std::ifstream in(volume, std::ios::binary);
    // Opening with both in and out keeps what the disk image already holds; out alone would
    // truncate it and lose the partition table.
    std::fstream out(disk, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(partition_first_sector) * sector_bytes);
    // The volume is as long as the partition, so the copy fills it and touches nothing before or
    // after it.
    out << in.rdbuf();
    fs::remove(volume);
}

// One of ntfs-3g's tools on the volume image, the command built piece by piece.
std::string on_volume(std::string command, const std::string &volume, const char *after = "")
{
    // The parts are joined as they are: the command must end in a space and `after` must begin
    // with one, as in "ntfscat -a 0x80 -n alt " and " /notes.txt".
    command += volume;
    command += after;
    return tool(command);
}

// One stream as the kernel reports it: the name keeps its colons and type, as in ":alt:$DATA", and
// the size is in bytes.
struct Stream {
    std::u16string name;
    LONGLONG size;
};

using Query = NTSTATUS(NTAPI *)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);

Query query_information_file()
{
    // The module is not released again, so the pointer stays valid for the caller.
    HMODULE ntdll = LoadLibraryA("ntdll.dll");
    // The step through void (*)() keeps compilers from warning about a cast between unlike
    // function types.
    return reinterpret_cast<Query>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtQueryInformationFile")));
}

// Follows the chain of records in the first `length` bytes of the buffer. A length of zero gives
// an empty list, and a record whose NextEntryOffset is zero is the last.
std::vector<Stream> streams_in(const BYTE *buffer, ULONG_PTR length)
{
    std::vector<Stream> streams;
    for (ULONG at = 0; at < length;) {
        FILE_STREAM_INFORMATION record;
        // Only the fixed part is copied, since the name runs past the one character the structure
        // declares. Copying also spares any assumption about the buffer's alignment.
        std::memcpy(&record, buffer + at, offsetof(FILE_STREAM_INFORMATION, StreamName));
        // The length counts bytes and the name has no terminator: "::$DATA" is 14 bytes, thus 7
        // characters.
        std::u16string name(record.StreamNameLength / 2, u'\0');
        std::memcpy(name.data(), buffer + at + offsetof(FILE_STREAM_INFORMATION, StreamName), record.StreamNameLength);
        streams.push_back({name, record.StreamSize.QuadPart});
        if (!record.NextEntryOffset)
            break;
        // The offset counts from the start of this record, not from the start of the buffer.
        at += record.NextEntryOffset;
    }
    return streams;
}

// The streams are empty when the status is an error, but filled when it is only a warning.
struct QueryAnswer {
    NTSTATUS status;
    std::vector<Stream> streams;
};

// Asks for the streams of `path` with a buffer of exactly `room` bytes, so a test can choose how
// many records fit.
QueryAnswer query_streams(const std::string &path, ULONG room)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    std::vector<BYTE> buffer(room);
    IO_STATUS_BLOCK status_block{};
    NTSTATUS status = query_information_file()(file, &status_block, buffer.data(), room, FileStreamInformation);
    CloseHandle(file);
    // NT_ERROR holds for the error severity only. STATUS_BUFFER_OVERFLOW is a warning, so the
    // records that did fit are still read; STATUS_BUFFER_TOO_SMALL is an error, and the buffer is
    // left alone.
    return {status, NT_ERROR(status) ? std::vector<Stream>{} : streams_in(buffer.data(), status_block.Information)};
}

// The SID of the user this process runs as, in its binary form, so that it can serve both as an
// owner to set and as one to compare with.
std::vector<BYTE> user_sid()
{
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // A SID is at most 68 bytes long, so the structure and the SID behind it fit with room to
    // spare.
    std::vector<BYTE> buffer(1024);
    DWORD length = 0;
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), 1024, &length));
    CloseHandle(token);
    // The pointer leads into `buffer`, which ends with this function; that is why the bytes are
    // copied out for the caller.
    PSID sid = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
    auto *bytes = static_cast<BYTE *>(sid);
    return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

// "S-1-5-21-...", as ntfs-3g's tools print an identifier.
std::string sid_text(const std::vector<BYTE> &sid)
{
    std::string text = "S-1-";
    // The authority is six bytes, highest first, at offsets 2 to 7. Only the last is printed,
    // which is enough for values below 256 such as 5, the NT authority.
    text += std::to_string(sid[7]);
    // Byte 1 counts the 32-bit parts that follow from offset 8. The bytes 1, 1, 0, 0, 0, 0, 0, 5,
    // 18, 0, 0, 0 give "S-1-5-18".
    for (BYTE i = 0; i < sid[1]; ++i) {
        DWORD authority;
        std::memcpy(&authority, sid.data() + 8 + 4 * i, sizeof authority);
        text += '-';
        text += std::to_string(authority);
    }
    return text;
}

// What the extension does to a file before it wipes it: the user becomes its owner, and
// everyone may do everything.
void take_ownership_and_grant_everyone(const std::string &path, PSID owner)
{
    // This descriptor is in absolute form and holds only pointers, so `owner` must stay alive
    // until the file has taken it.
    SECURITY_DESCRIPTOR owned;
    ASSERT_TRUE(InitializeSecurityDescriptor(&owned, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&owned, owner, FALSE));
    // The information flag names the owner alone, so the group and the DACL are not part of this
    // call even though the descriptor lacks them.
    ASSERT_TRUE(SetFileSecurityA(path.c_str(), OWNER_SECURITY_INFORMATION, &owned)) << GetLastError();

    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    // ACCESS_ALLOWED_ACE already counts the first DWORD of the SID, hence the subtraction. For
    // everyone, whose SID has one part, this is 8 + 12 - 4 + 12 = 28 bytes.
    DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(everyone);
    std::vector<BYTE> acl_room(acl_size);
    auto *acl = reinterpret_cast<PACL>(acl_room.data());
    ASSERT_TRUE(InitializeAcl(acl, acl_size, ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, everyone));
    SECURITY_DESCRIPTOR open_to_all;
    ASSERT_TRUE(InitializeSecurityDescriptor(&open_to_all, SECURITY_DESCRIPTOR_REVISION));
    // TRUE says a DACL is present and FALSE that it was not set by default. The descriptor points
    // at `acl`, so `acl_room` must outlive the next call.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&open_to_all, TRUE, acl, FALSE));
    ASSERT_TRUE(SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, &open_to_all)) << GetLastError();
    FreeSid(everyone);
}

// Reads the named parts in two calls, the first to learn the size and the second to fetch them.
// The result is one self-relative block without outside pointers, so it can be copied and compared
// byte by byte.
std::vector<BYTE> file_security(const std::string &path, SECURITY_INFORMATION information)
{
    DWORD needed = 0;
    EXPECT_FALSE(GetFileSecurityA(path.c_str(), information, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> descriptor(needed);
    EXPECT_TRUE(GetFileSecurityA(path.c_str(), information, descriptor.data(), needed, &needed));
    return descriptor;
}

// The owner the descriptor names and its DACL's one entry, checked as the extension's calls set them.
void expect_owned_and_open_to_all(std::vector<BYTE> descriptor, const std::vector<BYTE> &owner)
{
    // The getters return pointers into the descriptor, which this function owns as its own copy.
    PSID found = nullptr;
    BOOL defaulted = FALSE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor.data(), &found, &defaulted));
    // The getter also succeeds when no owner is set and then gives null, so its success alone
    // proves nothing.
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(EqualSid(found, const_cast<BYTE *>(owner.data())));
    BOOL present = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted));
    ASSERT_TRUE(present);
    // A DACL can be present and null, which also lets everyone in, but that is what a volume
    // without security answers, not the list that was set.
    ASSERT_NE(dacl, nullptr);
    ASSERT_EQ(dacl->AceCount, 1);
    LPVOID entry = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &entry));
    // The mask is expected as it was set, not mapped to the specific rights of files.
    EXPECT_EQ(static_cast<ACCESS_ALLOWED_ACE *>(entry)->Mask, static_cast<ACCESS_MASK>(GENERIC_ALL));
}

} // namespace

// Gives each test a fresh NTFS volume plugged into the machine, with `root` as the prefix of its
// paths. A test that wants the volume judged calls checked_volume last, since the drive is gone
// after it.
class NtfsSecurityAndStreams : public OnAPluggedVolume {
protected:
    void SetUp() override
    {
        // The check comes before the base class's SetUp, so nothing is started for a test that
        // will be skipped.
        if (!tool_installed("mkntfs"))
            GTEST_SKIP() << "mkntfs is not installed";
        OnAPluggedVolume::SetUp();
        image = machine.layout().root / "ntfs.img";
        write_ntfs_partition_image(image);
        root = plug(image, false);
    }

    // After the disk is gone: ntfs-3g's tools find the volume clean and read what was written.
    std::string checked_volume()
    {
        // The volume is cut out of the image only once it is unplugged, so the tools don't read a
        // disk still in use.
        unplug();
        fs::path volume = extract_partition(image);
        // With -n ntfsfix only reports and writes nothing, so the bytes the later tools read are
        // those the machine left.
        Command fix = run(on_volume("ntfsfix -n ", volume.string()));
        EXPECT_EQ(fix.exit_code, 0) << fix.output;
        return volume.string();
    }

    fs::path image;
    std::string root;
};

TEST_F(NtfsSecurityAndStreams, NamedStreamsAreWrittenReadAndListedBesideTheMainData)
{
    std::string file = root + "notes.txt";
    ASSERT_TRUE(write_file(file, "main data"));
    // Writing to a stream must leave the main data as it is, which the reads below confirm.
    ASSERT_TRUE(write_file(file + ":alt", "a stream of its own"));
    ASSERT_TRUE(write_file(file + ":second:$DATA", "12345"));
    EXPECT_EQ(read_file(file), "main data");
    // Each stream is read by the other spelling than it was written with: the short name and the
    // one ending in :$DATA must mean the same stream.
    EXPECT_EQ(read_file(file + ":alt:$DATA"), "a stream of its own");
    EXPECT_EQ(read_file(file + ":second"), "12345");

    QueryAnswer all = query_streams(file, 8096);
    ASSERT_EQ(all.status, STATUS_SUCCESS);
    ASSERT_EQ(all.streams.size(), 3u);
    // The main data is the stream without a name and is expected first.
    EXPECT_EQ(all.streams[0].name, u"::$DATA");
    EXPECT_EQ(all.streams[0].size, 9);
    std::vector<std::pair<std::u16string, LONGLONG>> named;
    for (std::size_t i = 1; i < all.streams.size(); ++i)
        named.emplace_back(all.streams[i].name, all.streams[i].size);
    // The order of the named streams is left open, so they are sorted before the comparison.
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::pair<std::u16string, LONGLONG>>{{u":alt:$DATA", 19}, {u":second:$DATA", 5}}));

    // A short buffer takes the whole records that fit and says there is more; one that holds
    // none is too small.
    QueryAnswer first = query_streams(file, 40);
    // The first record takes 24 bytes before its name and 14 for "::$DATA", 38 in all, so 40 bytes
    // hold it but not the next. The 16 bytes tried below don't even hold the fixed part.
    EXPECT_EQ(first.status, STATUS_BUFFER_OVERFLOW);
    ASSERT_EQ(first.streams.size(), 1u);
    EXPECT_EQ(first.streams[0].name, u"::$DATA");
    EXPECT_EQ(query_streams(file, 16).status, STATUS_BUFFER_TOO_SMALL);

    std::string volume = checked_volume();
    // 0x80 is the type of NTFS data attributes, and ntfscat takes the stream's name without
    // colons.
    Command stream = run(on_volume("ntfscat -a 0x80 -n alt ", volume, " /notes.txt"));
    EXPECT_EQ(stream.output, "a stream of its own");
}

TEST_F(NtfsSecurityAndStreams, OwnerAndDaclAreKeptByNtfsAndTheOtherPartsStay)
{
    std::string file = root + "owned.txt";
    ASSERT_TRUE(write_file(file, "x"));
    // The group is read before the change, so that the same query afterwards can show that it
    // stayed.
    std::vector<BYTE> before = file_security(file, GROUP_SECURITY_INFORMATION);
    std::vector<BYTE> owner = user_sid();
    take_ownership_and_grant_everyone(file, owner.data());
    expect_owned_and_open_to_all(file_security(file, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION), owner);
    EXPECT_EQ(file_security(file, GROUP_SECURITY_INFORMATION), before) << "the group was not named";

    std::string volume = checked_volume();
    Command audit = run(on_volume("ntfssecaudit -a ", volume));
    EXPECT_EQ(audit.exit_code, 0) << audit.output;
    Command shown = run(on_volume("ntfssecaudit ", volume, " /owned.txt"));
    std::string owner_line = "Windows owner ";
    owner_line += sid_text(owner);
    // The line's end belongs to the search, so an identifier ending in -1000 doesn't match one
    // ending in -10001.
    owner_line += '\n';
    EXPECT_NE(shown.output.find(owner_line), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("No errors were found"), std::string::npos) << shown.output;
}

TEST_F(NtfsSecurityAndStreams, MalformedDescriptorsAndShortBuffersAreRefused)
{
    std::string file = root + "f.txt";
    ASSERT_TRUE(write_file(file, "x"));
    // A freshly initialized descriptor has a null owner, while the call below names the owner as
    // the part to set.
    SECURITY_DESCRIPTOR no_owner;
    ASSERT_TRUE(InitializeSecurityDescriptor(&no_owner, SECURITY_DESCRIPTOR_REVISION));
    EXPECT_FALSE(SetFileSecurityA(file.c_str(), OWNER_SECURITY_INFORMATION, &no_owner));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_OWNER));
    // The second byte claims one part more than a SID may have, 16 instead of 15.
    BYTE bad_sid[12] = {1, SID_MAX_SUB_AUTHORITIES + 1, 0, 0, 0, 0, 0, 5};
    SECURITY_DESCRIPTOR bad = no_owner;
    // Setting the pointer succeeds without a look at the SID, so the refusal has to come from
    // SetFileSecurityA.
    ASSERT_TRUE(SetSecurityDescriptorOwner(&bad, bad_sid, FALSE));
    EXPECT_FALSE(SetFileSecurityA(file.c_str(), OWNER_SECURITY_INFORMATION, &bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
    // This bit names neither owner, group, DACL nor SACL, whose bits are 1, 2, 4 and 8.
    EXPECT_FALSE(SetFileSecurityA(file.c_str(), 0x100, &no_owner));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    DWORD needed = 0;
    BYTE small[8];
    EXPECT_FALSE(GetFileSecurityA(file.c_str(), OWNER_SECURITY_INFORMATION, small, sizeof small, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The header of a self-relative descriptor alone takes 20 bytes, so 8 can't be enough.
    EXPECT_GT(needed, sizeof small);
    // The buffer is just as short here, but the absent file is what gets reported.
    EXPECT_FALSE(GetFileSecurityA((root + "none.txt").c_str(), OWNER_SECURITY_INFORMATION, small, 8, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

using FatSecurity = OnAPluggedVolume;

// FAT keeps no security: a set is taken and kept nowhere, and a query answers a descriptor of no
// owner and a null DACL. Streams are none of FAT's either.
TEST_F(FatSecurity, AnswersAsAVolumeWithoutSecurityOrStreams)
{
    fs::path image = machine.layout().root / "fat.img";
    write_fat_partition_image(image, "-F 32");
    std::string root = plug(image, true);
    std::string file = root + "f.txt";
    ASSERT_TRUE(write_file(file, "x"));
    std::vector<BYTE> owner = user_sid();
    // The calls inside must succeed on FAT too, although nothing of them is found afterwards.
    take_ownership_and_grant_everyone(file, owner.data());
    std::vector<BYTE> descriptor = file_security(file, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
    // The pointer starts as something other than null, so that null afterwards shows the call
    // wrote it. `dacl` below starts the same way.
    PSID found = &found;
    BOOL defaulted = FALSE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor.data(), &found, &defaulted));
    EXPECT_EQ(found, nullptr);
    BOOL present = FALSE;
    PACL dacl = reinterpret_cast<PACL>(&found);
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted));
    // A DACL that is present but null grants everyone full access, whereas an empty one would
    // grant nothing.
    EXPECT_TRUE(present);
    EXPECT_EQ(dacl, nullptr);

    EXPECT_EQ(query_streams(file, 8096).status, STATUS_INVALID_PARAMETER);
    HANDLE stream = CreateFileA((file + ":alt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_EQ(stream, INVALID_HANDLE_VALUE);
}

using HostFolderSecurity = OnARunningMachine;

// The C drive is a folder of the host, so owner and DACL have to follow the file through changes
// made to it by other calls.
TEST_F(HostFolderSecurity, KeepsOwnerAndDaclBesideTheFileThroughAttributeChangesAndRenames)
{
    ASSERT_TRUE(write_file("C:\\kept.txt", "x"));
    std::vector<BYTE> owner = user_sid();
    take_ownership_and_grant_everyone("C:\\kept.txt", owner.data());
    ASSERT_TRUE(SetFileAttributesA("C:\\kept.txt", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(MoveFileA("C:\\kept.txt", "C:\\moved.txt"));
    expect_owned_and_open_to_all(file_security("C:\\moved.txt", OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION),
                                 owner);
    // The comparison is exact, so the rename must neither drop the hidden attribute nor add
    // another.
    EXPECT_EQ(GetFileAttributesA("C:\\moved.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    // Windows denies CREATE_ALWAYS on a hidden file unless the call names that attribute, so it is
    // cleared before the file is written again.
    ASSERT_TRUE(SetFileAttributesA("C:\\moved.txt", FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(write_file("C:\\moved.txt", "overwritten"));
    expect_owned_and_open_to_all(file_security("C:\\moved.txt", OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION),
                                 owner);
}
