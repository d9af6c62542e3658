/*
 * Checks the NTFS driver from two sides: kernel calls act on a volume made by mkntfs, and the
 * ntfs-3g command-line tools look at the same image, or write it first for the kernel to read. A
 * test makes the volume, plugs it in, works on paths below root, and unplugs it before a tool
 * opens the image. Where a test both holds a handle and unplugs, the handle is closed first.
 * Tables of cases drive the create dispositions, damaged boot sectors, labels and stream listings,
 * and ntfsfix gives a verdict on several of the resulting volumes.
 */
#include "../../common/tests/JudgedTree.h"
#include "../../common/tests/PartitionVolumeFixture.h"
#include "../../common/tests/VolumeCalls.h"

#include "base/SecurityDescriptor.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace nt::test {
namespace {

// The disk-full test relies on this size: its writes reach to 40 and 100 MiB, which must stay
// beyond the volume.
constexpr unsigned volume_megabytes = 32;
constexpr std::uint32_t ntfs_disk_signature = 0x4E544653; // "NTFS"
// All 64 bits in hexadecimal, as ntfslabel takes them. shown_serial has to follow when this
// changes.
constexpr const char *volume_serial = "0123456789ABCDEF";
constexpr ULONG shown_serial = 0x89ABCDEF; // the low half, as Windows shows it

// Single quotes let the shell take a path with spaces as one argument; the path itself must hold
// no single quote.
std::string quoted(const fs::path &path)
{
    std::string text(1, '\'');
    text += path.string();
    text += '\'';
    return text;
}

// Compares exactly, case included, which is how the rename test tells LOWER.TXT from lower.txt.
// The pointer leads into the vector given and is good as long as that vector lives; a name that
// isn't there gives null.
const Listed *named(const std::vector<Listed> &names, std::u16string_view name)
{
    auto found = std::find_if(names.begin(), names.end(), [&](const Listed &item) { return item.name == name; });
    return found == names.end() ? nullptr : &*found;
}

// A number the tools print after the given words.
long long number_after(const std::string &text, const std::string &words)
{
    // Without the words the answer is -1, which matches no size or count, so the comparison in the
    // test fails. atoll skips blanks before the number and stops at the first character that is no
    // digit.
    std::size_t at = text.find(words);
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + words.size());
}

// A kernel with an NTFS volume made by mkntfs, plugged as the partition of a disk image.
class NtfsVolume : public PartitionVolumeTest {
protected:
    // Can be called again within one test, as the label cases do: the image is emptied, brought
    // back to its size and formatted anew.
    void make_volume()
    {
        std::ofstream(volume).close();
        // The shift turns MiB into bytes, 32 into 33554432. mkntfs takes the volume's size from
        // the file, so the file must have it beforehand.
        fs::resize_file(volume, static_cast<std::uintmax_t>(volume_megabytes) << 20);
        int status = 0;
        // -Q formats quickly, without zeroing the volume, -F accepts a plain file in place of a
        // block device, and -p gives the partition's first sector, which can't be found out from a
        // plain file.
        std::string out = shell("mkntfs -Q -F -L " + std::string(volume_label) + " -p " +
                                    std::to_string(partition_start) + " " + quoted(volume),
                                &status);
        ASSERT_EQ(status, 0) << out;
        // mkntfs picks a random serial number; a fixed one lets the tests compare what the kernel
        // shows.
        out = shell("ntfslabel --new-serial=" + std::string(volume_serial) + " " + quoted(volume), &status);
        ASSERT_EQ(status, 0) << out;
    }
    void plug_volume() { plug_partition(PARTITION_IFS, ntfs_disk_signature); }
    // The exit status isn't looked at, so a tool that fails shows up through output that lacks
    // what the test searches for.
    std::string tool(const std::string &name, const std::string &arguments)
    {
        return shell(name + " " + arguments);
    }
    std::string cat(const std::string &path, const std::string &stream = "")
    {
        // 0x80 is the attribute type of $DATA, and -n picks the attribute of that name. Without a
        // stream ntfscat reads the unnamed data.
        std::string named = stream.empty() ? "" : " -a 0x80 -n " + stream;
        // Error messages are dropped so that they can't pass for file content; a file that can't
        // be read comes back empty and fails the comparison.
        return shell("ntfscat" + named + " " + quoted(volume) + " '" + path + "' 2>/dev/null");
    }
    // What ntfsfix finds wrong with the unplugged volume; nothing when it finds it clean.
    std::string ntfsfix()
    {
        int status = 0;
        // -n makes ntfsfix look without repairing, so the check leaves the image as the driver
        // wrote it.
        std::string out = shell("ntfsfix -n " + quoted(volume), &status);
        return status == 0 ? std::string() : out;
    }
    std::string attributes_of(const std::string &path)
    {
        std::string info = shell("ntfsinfo -F '" + path + "' " + quoted(volume));
        // Cuts out the one line about attributes. If ntfsinfo printed no such line, its whole
        // output is returned, so that a failure message shows what it said instead.
        std::size_t at = info.find("File attributes:");
        return at == std::string::npos ? info : info.substr(at, info.find('\n', at) - at);
    }
};

// The tree is checked twice: through the kernel while the volume is mounted, then with the tools
// on the bare image. The second half shows that the data reached the disk in a form that other
// NTFS code reads.
TEST_F(NtfsVolume, ATreeWrittenThroughTheKernelIsWhatTheToolsRead)
{
    make_volume();
    plug_volume();
    EXPECT_EQ(file_system_of(root), u"NTFS");
    LabelAndSerial shown = label_of(root);
    EXPECT_EQ(shown.label, u"KORVTEST");
    EXPECT_EQ(shown.serial, shown_serial);

    const std::string big = big_content();
    ASSERT_NO_FATAL_FAILURE(write_judged_tree(root, big));
    ASSERT_EQ(write_file(root + u"README.TXT:notes", "in a stream\n"), STATUS_SUCCESS);
    // File and stream are both asked for in another case than they were written in, so this passes
    // only if both lookups ignore case.
    EXPECT_EQ(read_file(root + u"readme.txt:NOTES").data, "in a stream\n");
    // Writing the stream must leave the unnamed data of the same file alone.
    EXPECT_EQ(read_file(root + u"README.TXT").data, "short\n");
    // Compared to a bool so that a failure doesn't print the whole big content.
    EXPECT_EQ(read_file(root + u"projects\\BIG.BIN").data == big, true);

    auto top = list(root);
    ASSERT_TRUE(top.ok()) << std::hex << top.error();
    // The five names that ntfsls is asked about below; the stream README.TXT:notes adds no entry
    // of its own.
    EXPECT_EQ(top->size(), 5u);
    ASSERT_NE(named(*top, u"hidden.dat"), nullptr);
    EXPECT_TRUE(named(*top, u"hidden.dat")->attributes & FILE_ATTRIBUTE_HIDDEN);
    ASSERT_NE(named(*top, u"Projects"), nullptr);
    EXPECT_TRUE(named(*top, u"Projects")->attributes & FILE_ATTRIBUTE_DIRECTORY);
    auto nested = list(root + u"Projects");
    ASSERT_TRUE(nested.ok());
    ASSERT_NE(named(*nested, u"big.bin"), nullptr);
    EXPECT_EQ(named(*nested, u"big.bin")->size, static_cast<LONGLONG>(big.size()));
    // Has to be asked while the volume is mounted; the tools' figures for it can be had only after
    // unplugging.
    FILE_FS_SIZE_INFORMATION size = size_of(root);
    unplug_volume();

    std::string info = shell("ntfsinfo -m " + quoted(volume));
    long long total = number_after(info, "Volume Size in Clusters: ");
    EXPECT_EQ(size.TotalAllocationUnits.QuadPart, total) << info;
    // Sectors per unit times bytes per sector is the cluster size in bytes: 8 sectors of 512 would
    // make 4096.
    long long cluster = static_cast<long long>(size.SectorsPerAllocationUnit) * size.BytesPerSector;
    EXPECT_EQ(cluster, number_after(info, "Cluster Size: "));
    std::string space = shell("ntfscluster -i " + quoted(volume));
    // ntfscluster gives free space in bytes and the kernel gives it in clusters, hence the
    // multiplication.
    EXPECT_EQ(size.AvailableAllocationUnits.QuadPart * cluster, number_after(space, "bytes of free space     : "))
        << space;

    EXPECT_EQ(ntfsfix(), "");
    std::string names = tool("ntfsls", "-a -p / " + quoted(volume));
    for (const char *name : {"Projects", "README.TXT", "Mixed Case.txt", "hidden.dat", "locked.txt"})
        EXPECT_NE(names.find(name), std::string::npos) << name << " not in\n" << names;
    EXPECT_NE(tool("ntfsls", "-a -p /Projects " + quoted(volume)).find("Nested folder"), std::string::npos);
    EXPECT_EQ(cat("/Projects/Nested folder/A rather long name.text"), "long named\n");
    EXPECT_EQ(cat("/Projects/big.bin") == big, true);
    EXPECT_EQ(cat("/README.TXT"), "short\n");
    EXPECT_EQ(cat("/README.TXT", "notes"), "in a stream\n");
    EXPECT_NE(attributes_of("/hidden.dat").find("HIDDEN"), std::string::npos) << attributes_of("/hidden.dat");
    // Searches for the beginning of the attribute's name, which is enough to tell it from the
    // others.
    EXPECT_NE(attributes_of("/locked.txt").find("READ"), std::string::npos) << attributes_of("/locked.txt");
    // The counterpart to hidden.dat: an attribute set on one file must not turn up on another.
    EXPECT_EQ(attributes_of("/README.TXT").find("HIDDEN"), std::string::npos);
}

// The opposite direction: the tools fill the image before the kernel first sees it, so nothing
// here depends on the driver's own writing.
TEST_F(NtfsVolume, ATreeTheToolsWroteReadsBackThroughTheKernel)
{
    make_volume();
    put_bytes(folder / "note.txt", std::vector<char>{'h', 'e', 'l', 'l', 'o'});
    put_bytes(folder / "side.txt", std::vector<char>{'s', 'i', 'd', 'e'});
    const std::string note = quoted(folder / "note.txt");
    // The order matters: the second command creates SHORT.TXT, and the third adds the stream
    // "side" to that file through -N.
    for (const std::string &arguments :
         {quoted(volume) + " " + note + " 'A note with a long name.txt'", quoted(volume) + " " + note + " SHORT.TXT",
          "-N side " + quoted(volume) + " " + quoted(folder / "side.txt") + " SHORT.TXT"}) {
        int status = 0;
        std::string out = shell("ntfscp " + arguments, &status);
        ASSERT_EQ(status, 0) << out;
    }
    plug_volume();
    LabelAndSerial shown = label_of(root);
    EXPECT_EQ(shown.label, u"KORVTEST");
    EXPECT_EQ(shown.serial, shown_serial);
    // Upper and lower case are swapped against the stored name, and the file must still be found.
    EXPECT_EQ(read_file(root + u"a NOTE with a long name.TXT").data, "hello");
    EXPECT_EQ(read_file(root + u"short.txt").data, "hello");
    EXPECT_EQ(read_file(root + u"short.txt:side").data, "side");
    // The file exists but the stream doesn't, which is reported like a missing file.
    EXPECT_EQ(read_file(root + u"short.txt:other").status, STATUS_OBJECT_NAME_NOT_FOUND);
    auto names = list(root);
    ASSERT_TRUE(names.ok());
    // Two files, though NTFS keeps its own metadata files such as $MFT in the root directory too:
    // listings must leave those out.
    ASSERT_EQ(names->size(), 2u);
    ASSERT_NE(named(*names, u"A note with a long name.txt"), nullptr);
    EXPECT_EQ(named(*names, u"A note with a long name.txt")->size, 5);
}

// One volume carries all the steps, each building on the one before: first.txt ends up as
// second.txt by way of Folder, and inside.txt stays in Folder so that the folder can't be deleted.
TEST_F(NtfsVolume, RenameReplacesOnlyWhenAskedAndDeleteRemoves)
{
    make_volume();
    plug_volume();
    ASSERT_EQ(write_file(root + u"first.txt", "first"), STATUS_SUCCESS);
    ASSERT_EQ(write_file(root + u"second.txt", "second"), STATUS_SUCCESS);
    ASSERT_EQ(write_file(root + u"doomed.txt", "doomed"), STATUS_SUCCESS);
    ASSERT_EQ(create(root + u"Folder", GENERIC_READ, FILE_CREATE, FILE_DIRECTORY_FILE).status, STATUS_SUCCESS);
    ASSERT_EQ(write_file(root + u"Folder\\inside.txt", "inside"), STATUS_SUCCESS);

    // The new name comes without a directory here and so means the one the file is in. The next
    // lines use full paths, which can also move the file elsewhere.
    EXPECT_EQ(rename_to(root + u"first.txt", u"second.txt", false), STATUS_OBJECT_NAME_COLLISION);
    // A refused rename must leave the target's content in place.
    EXPECT_EQ(read_file(root + u"second.txt").data, "second");
    EXPECT_EQ(rename_to(root + u"first.txt", root + u"Folder\\moved.txt", false), STATUS_SUCCESS);
    EXPECT_EQ(read_file(root + u"first.txt").status, STATUS_OBJECT_NAME_NOT_FOUND);
    // With replacing allowed, the old second.txt goes and the name now leads to what was written
    // as first.txt.
    EXPECT_EQ(rename_to(root + u"Folder\\moved.txt", root + u"second.txt", true), STATUS_SUCCESS);
    EXPECT_EQ(read_file(root + u"second.txt").data, "first");

    // The handle lives in a temporary that is gone at the end of this statement, and that close is
    // what deletes the file. The next line relies on it.
    EXPECT_EQ(create(root + u"doomed.txt", DELETE, FILE_OPEN, FILE_DELETE_ON_CLOSE).status, STATUS_SUCCESS);
    EXPECT_EQ(read_file(root + u"doomed.txt").status, STATUS_OBJECT_NAME_NOT_FOUND);
    Created folder = create(root + u"Folder", DELETE, FILE_OPEN, FILE_DIRECTORY_FILE);
    ASSERT_EQ(folder.status, STATUS_SUCCESS);
    FILE_DISPOSITION_INFORMATION disposition{TRUE};
    IO_STATUS_BLOCK status_block{};
    // Folder still holds inside.txt, and the refusal has to come when the deletion is asked for,
    // not later at the close.
    EXPECT_EQ(ZwSetInformationFile(folder.handle.get(), &status_block, &disposition, sizeof disposition,
                                   FileDispositionInformation),
              STATUS_DIRECTORY_NOT_EMPTY);
    // Closed before unplugging, so that the tools find a volume nobody has open.
    folder.handle.reset();
    unplug_volume();

    // The tools confirm on disk what the kernel said: the old names are gone and both surviving
    // files have their content.
    std::string names = tool("ntfsls", "-a -p / " + quoted(volume));
    EXPECT_EQ(names.find("first.txt"), std::string::npos) << names;
    EXPECT_EQ(names.find("doomed.txt"), std::string::npos) << names;
    EXPECT_EQ(cat("/second.txt"), "first");
    EXPECT_EQ(cat("/Folder/inside.txt"), "inside");
    EXPECT_EQ(tool("ntfsls", "-a -p /Folder " + quoted(volume)).find("moved.txt"), std::string::npos);
}

// Lock and dismount treat other handles differently: an open file makes the lock fail, whereas the
// dismount goes through and leaves that file's handle useless.
TEST_F(NtfsVolume, LockWaitsForOtherHandlesAndDismountEndsThem)
{
    make_volume();
    plug_volume();
    ASSERT_EQ(write_file(root + u"kept.txt", "kept"), STATUS_SUCCESS);
    // root ends in a backslash and names the root directory. Without that last character the path
    // names the volume itself, which is what the lock and dismount requests need.
    std::u16string volume_path = root.substr(0, root.size() - 1);
    Created whole = create(volume_path, GENERIC_READ | GENERIC_WRITE, FILE_OPEN);
    ASSERT_EQ(whole.status, STATUS_SUCCESS);
    Created file = create(root + u"kept.txt", GENERIC_READ, FILE_OPEN);
    ASSERT_EQ(file.status, STATUS_SUCCESS);
    IO_STATUS_BLOCK status_block{};
    // Refused at once because kept.txt is still open.
    EXPECT_EQ(ZwFsControlFile(whole.handle.get(), nullptr, nullptr, nullptr, &status_block, FSCTL_LOCK_VOLUME, nullptr, 0,
                              nullptr, 0),
              STATUS_ACCESS_DENIED);
    EXPECT_EQ(ZwFsControlFile(whole.handle.get(), nullptr, nullptr, nullptr, &status_block, FSCTL_DISMOUNT_VOLUME, nullptr,
                              0, nullptr, 0),
              STATUS_SUCCESS);
    char buffer[8];
    // The handle still exists, but its mount is gone, so a read must fail with this status instead
    // of reaching the volume that is mounted next.
    EXPECT_EQ(ZwReadFile(file.handle.get(), nullptr, nullptr, nullptr, &status_block, buffer, sizeof buffer, nullptr, nullptr),
              STATUS_VOLUME_DISMOUNTED);
    file.handle.reset();
    whole.handle.reset();
    // The next open mounts the volume anew, with what the first mount wrote.
    EXPECT_EQ(read_file(root + u"kept.txt").data, "kept");
}

// Follows one volume through lock and unlock while the locking handle stays open: file opens are
// refused in between, raw sector reads work, and files are served again afterwards.
TEST_F(NtfsVolume, ALockedVolumeServesOnlyItsLockerAndMountsAgainOnUnlock)
{
    make_volume();
    plug_volume();
    ASSERT_EQ(write_file(root + u"before.txt", "before the lock"), STATUS_SUCCESS);
    Created whole = create(root.substr(0, root.size() - 1), GENERIC_READ | GENERIC_WRITE, FILE_OPEN);
    ASSERT_EQ(whole.status, STATUS_SUCCESS);
    IO_STATUS_BLOCK status_block{};
    // Succeeds here, unlike in the test before, because no file is open: write_file has closed its
    // own handle.
    ASSERT_EQ(ZwFsControlFile(whole.handle.get(), nullptr, nullptr, nullptr, &status_block, FSCTL_LOCK_VOLUME, nullptr, 0,
                              nullptr, 0),
              STATUS_SUCCESS);
    EXPECT_EQ(create(root + u"before.txt", GENERIC_READ, FILE_OPEN).status, STATUS_ACCESS_DENIED);
    // The locker reads the volume's own sectors: the boot sector still names NTFS.
    std::vector<char> boot(sector_bytes);
    // Offset 0, the start of the volume and not of the disk, where the boot sector lies.
    LARGE_INTEGER at{};
    ASSERT_EQ(ZwReadFile(whole.handle.get(), nullptr, nullptr, nullptr, &status_block, boot.data(), sector_bytes, &at,
                         nullptr),
              STATUS_SUCCESS);
    // The boot sector carries the file system's name in 8 bytes from offset 3, filled up with four
    // spaces.
    EXPECT_EQ(std::string(boot.data() + 3, 8), "NTFS    ");
    ASSERT_EQ(ZwFsControlFile(whole.handle.get(), nullptr, nullptr, nullptr, &status_block, FSCTL_UNLOCK_VOLUME, nullptr,
                              0, nullptr, 0),
              STATUS_SUCCESS);
    // The locking handle is still open here, so it is the unlock and not the close that has to
    // bring the files back.
    EXPECT_EQ(read_file(root + u"before.txt").data, "before the lock");
    EXPECT_EQ(write_file(root + u"after.txt", "after the lock"), STATUS_SUCCESS);
    whole.handle.reset();
    unplug_volume();
    EXPECT_EQ(cat("/after.txt"), "after the lock");
}

// After shutdown the volume must be complete on disk, and the driver must refuse further opens,
// not mount the volume again.
TEST_F(NtfsVolume, ShutdownUnmountsCleanlyAndServesNoMore)
{
    make_volume();
    plug_volume();
    ASSERT_EQ(write_file(root + u"last.txt", "written last"), STATUS_SUCCESS);
    // Takes the place of unplugging as the moment when the volume is written out and let go.
    Kernel::current().shutdown();
    EXPECT_EQ(create(root + u"last.txt", GENERIC_READ, FILE_OPEN).status, STATUS_VOLUME_DISMOUNTED);
    unplug_volume();
    // An unmount that left the volume marked dirty or its structures half written would show here.
    EXPECT_EQ(ntfsfix(), "");
    EXPECT_EQ(cat("/last.txt"), "written last");
}

// Renames that a plain check for an existing target would get wrong: a folder with content, a
// folder into itself, and a name that changes only in case.
TEST_F(NtfsVolume, FoldersAndCaseChangesRenameInPlace)
{
    make_volume();
    plug_volume();
    ASSERT_EQ(create(root + u"Old folder", GENERIC_READ, FILE_CREATE, FILE_DIRECTORY_FILE).status, STATUS_SUCCESS);
    ASSERT_EQ(write_file(root + u"Old folder\\kept.txt", "kept"), STATUS_SUCCESS);
    ASSERT_EQ(write_file(root + u"lower.txt", "lower"), STATUS_SUCCESS);
    EXPECT_EQ(rename_to(root + u"Old folder", root + u"New folder", false), STATUS_SUCCESS);
    // The target lies below the folder being moved. Allowing it would cut the folder off from the
    // root and make it its own ancestor.
    EXPECT_EQ(rename_to(root + u"New folder", root + u"New folder\\Inner", false), STATUS_INVALID_PARAMETER);
    // Without regard to case the new name already exists, but it is the file itself, so this must
    // not count as a collision even though replacing isn't allowed.
    EXPECT_EQ(rename_to(root + u"lower.txt", root + u"LOWER.TXT", false), STATUS_SUCCESS);
    // The file inside is reached through the folder's new name, so the content came along with the
    // rename.
    EXPECT_EQ(read_file(root + u"new folder\\kept.txt").data, "kept");
    auto names = list(root);
    ASSERT_TRUE(names.ok());
    // Both lookups compare exactly: the directory must hold the new spelling and no longer the old
    // one.
    EXPECT_NE(named(*names, u"LOWER.TXT"), nullptr);
    EXPECT_EQ(named(*names, u"lower.txt"), nullptr);
    unplug_volume();
    std::string listed = tool("ntfsls", "-a -p / " + quoted(volume));
    EXPECT_NE(listed.find("New folder"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Old folder"), std::string::npos) << listed;
    EXPECT_NE(listed.find("LOWER.TXT"), std::string::npos) << listed;
    EXPECT_EQ(cat("/New folder/kept.txt"), "kept");
}

// What a create of each disposition does to a name that is there and to one that is not.
struct CreateCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char *name;
    const char16_t *path;
    ULONG disposition;
    ULONG options;
    NTSTATUS status;
    // What the create says it did, such as FILE_OPENED or FILE_CREATED; it is compared for
    // successful cases alone.
    ULONG_PTR information;
};

// Each case gets a fresh volume with there.txt and Folder, so their order doesn't matter. Some are
// settled by the path itself: "bad?.txt" fails in parse_path, "there.txt\inner.txt" in look_up
// because there.txt is no directory, and "there.txt::$DATA" comes out with an empty stream name
// and opens the file's own data.
const CreateCase create_cases[] = {
    {"OpenMissing", u"missing.txt", FILE_OPEN, 0, STATUS_OBJECT_NAME_NOT_FOUND, 0},
    {"OverwriteMissing", u"missing.txt", FILE_OVERWRITE, 0, STATUS_OBJECT_NAME_NOT_FOUND, 0},
    {"CreateExisting", u"there.txt", FILE_CREATE, 0, STATUS_OBJECT_NAME_COLLISION, 0},
    {"OpenIfExisting", u"THERE.TXT", FILE_OPEN_IF, 0, STATUS_SUCCESS, FILE_OPENED},
    {"OverwriteIfExisting", u"there.txt", FILE_OVERWRITE_IF, 0, STATUS_SUCCESS, FILE_OVERWRITTEN},
    {"SupersedeExisting", u"there.txt", FILE_SUPERSEDE, 0, STATUS_SUCCESS, FILE_SUPERSEDED},
    {"CreateMissing", u"new.txt", FILE_CREATE, 0, STATUS_SUCCESS, FILE_CREATED},
    {"FileAsDirectory", u"there.txt", FILE_OPEN, FILE_DIRECTORY_FILE, STATUS_NOT_A_DIRECTORY, 0},
    {"DirectoryAsFile", u"Folder", FILE_OPEN, FILE_NON_DIRECTORY_FILE, STATUS_FILE_IS_A_DIRECTORY, 0},
    {"OverwriteDirectory", u"Folder", FILE_OVERWRITE_IF, 0, STATUS_FILE_IS_A_DIRECTORY, 0},
    {"BelowAFile", u"there.txt\\inner.txt", FILE_CREATE, 0, STATUS_OBJECT_PATH_NOT_FOUND, 0},
    {"BelowMissingFolder", u"nowhere\\inner.txt", FILE_CREATE, 0, STATUS_OBJECT_PATH_NOT_FOUND, 0},
    {"ForbiddenCharacter", u"bad?.txt", FILE_CREATE, 0, STATUS_OBJECT_NAME_INVALID, 0},
    {"StreamOfMissingFile", u"missing.txt:side", FILE_OPEN, 0, STATUS_OBJECT_NAME_NOT_FOUND, 0},
    {"NewStream", u"there.txt:side", FILE_CREATE, 0, STATUS_SUCCESS, FILE_CREATED},
    {"UnnamedStreamByType", u"there.txt::$DATA", FILE_OPEN, 0, STATUS_SUCCESS, FILE_OPENED},
};

// Takes its volume from NtfsVolume and its case from the table, so each row runs as a test with a
// setup and teardown of its own.
class CreateDisposition : public NtfsVolume, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateDisposition, AnswersAsWindowsDoes)
{
    const CreateCase &c = GetParam();
    make_volume();
    plug_volume();
    // There for the cases that need an existing name; "missing.txt", "new.txt" and "nowhere" are
    // deliberately not made.
    ASSERT_EQ(write_file(root + u"there.txt", "there"), STATUS_SUCCESS);
    ASSERT_EQ(create(root + u"Folder", GENERIC_READ, FILE_CREATE, FILE_DIRECTORY_FILE).status, STATUS_SUCCESS);
    // Read and write access is asked for in each case, so only path, disposition and options
    // differ between rows.
    Created opened = create(root + c.path, GENERIC_READ | GENERIC_WRITE, c.disposition, c.options);
    EXPECT_EQ(opened.status, c.status);
    if (NT_SUCCESS(c.status)) {
        EXPECT_EQ(opened.information, c.information);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CreateDisposition, ::testing::ValuesIn(create_cases),
                         [](const ::testing::TestParamInfo<CreateCase> &info) { return std::string(info.param.name); });

// Two separate grounds for refusing an open: what another handle allows, which ends with that
// handle, and the read-only attribute, which stays with the file.
TEST_F(NtfsVolume, SharingAndReadOnlyFilesRefuseWhatTheyMust)
{
    make_volume();
    plug_volume();
    ASSERT_EQ(write_file(root + u"shared.txt", "shared"), STATUS_SUCCESS);
    ASSERT_EQ(write_file(root + u"locked.txt", "locked", FILE_ATTRIBUTE_READONLY), STATUS_SUCCESS);
    // Opened without sharing anything, so even a second reader is turned away while this handle
    // lives.
    Created exclusive = create(root + u"shared.txt", GENERIC_READ, FILE_OPEN, 0, 0, 0);
    ASSERT_EQ(exclusive.status, STATUS_SUCCESS);
    EXPECT_EQ(create(root + u"shared.txt", GENERIC_READ, FILE_OPEN).status, STATUS_SHARING_VIOLATION);
    exclusive.handle.reset();
    // The same open as the refused one, now granted: closing the exclusive handle has released its
    // claim.
    EXPECT_EQ(create(root + u"shared.txt", GENERIC_READ, FILE_OPEN).status, STATUS_SUCCESS);
    EXPECT_EQ(create(root + u"locked.txt", GENERIC_WRITE, FILE_OPEN).status, STATUS_ACCESS_DENIED);
    // Deleting on close counts as a change too and is refused at the open, before anything could
    // be deleted.
    EXPECT_EQ(create(root + u"locked.txt", DELETE, FILE_OPEN, FILE_DELETE_ON_CLOSE).status, STATUS_ACCESS_DENIED);
    // Read-only files still open for reading, and the refused delete has left the content whole.
    EXPECT_EQ(read_file(root + u"locked.txt").data, "locked");
}

// A damaged boot sector, damaged as each case says: the volume is no NTFS, RAW takes it.
struct Damage {
    const char *name;
    // Counted in bytes from the start of the volume, and so a place in its boot sector.
    std::size_t offset;
    // Overwrites as many bytes as it holds, lowest byte first for numbers of several bytes.
    std::vector<unsigned char> bytes;
};

// Each row spoils one field and leaves the name NTFS in place, so the volume is still recognised
// by name and has to be turned down for its values. Three sectors per cluster is no power of two;
// the MFT's cluster number becomes 0x0FFFFFFF, about 268 million, where 32 MiB hold 65536 sectors
// of 512 bytes.
const Damage damages[] = {
    {"BytesPerSectorZero", 0x0B, {0, 0}},
    {"SectorsPerClusterThree", 0x0D, {3}},
    {"MftBeyondTheVolume", 0x30, {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}},
    {"NoMftRecordSize", 0x40, {0}},
    {"SectorCountZero", 0x28, {0, 0, 0, 0, 0, 0, 0, 0}},
};

class DamagedNtfs : public NtfsVolume, public ::testing::WithParamInterface<Damage> {};

// Must end in an ordinary answer for each kind of damage: no NTFS files, but a volume that can
// still be opened as a whole.
TEST_P(DamagedNtfs, FallsToRawWithoutACrash)
{
    make_volume();
    // Put in while the volume is still good. That the kernel can't find the file later is then due
    // to the damage, not to a file that was never there.
    put_bytes(folder / "inside.bin", std::vector<char>(3000, 'i'));
    // The shell prints the exit status as the only output, so "0" and a line end mean that the
    // copy succeeded.
    ASSERT_EQ(shell("ntfscp " + quoted(volume) + " " + quoted(folder / "inside.bin") + " inside.bin >/dev/null; echo $?"),
              "0\n");
    auto bytes = bytes_of(volume);
    const Damage &d = GetParam();
    // The bytes are replaced in place, so the image keeps its size; offset plus length must lie
    // within it.
    std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(d.offset));
    put_bytes(volume, bytes);
    plug_volume();
    // RAW has no files, so any name below it is reported as not found.
    EXPECT_EQ(read_file(root + u"inside.bin").status, STATUS_OBJECT_NAME_NOT_FOUND);
    Created whole = create(root.substr(0, root.size() - 1), GENERIC_READ, FILE_OPEN);
    EXPECT_EQ(whole.status, STATUS_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedNtfs, ::testing::ValuesIn(damages),
                         [](const ::testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });


// Sends a label through the kernel as a program would, and returns the status of the open if that
// already fails. The handle closes on return, so the caller can unplug afterwards.
NTSTATUS set_label(const std::u16string &root, const std::u16string &label)
{
    // Opened with write access, which a change to the volume's information needs.
    Created opened = create(root, FILE_WRITE_DATA, FILE_OPEN);
    if (!NT_SUCCESS(opened.status))
        return opened.status;
    // The structure already has room for one character, so the buffer is a little longer than the
    // label needs, and VolumeLabelLength has to say where the label ends. An empty label still
    // gets the whole structure.
    std::vector<unsigned char> buffer(sizeof(FILE_FS_LABEL_INFORMATION) + label.size() * sizeof(char16_t));
    auto *info = reinterpret_cast<FILE_FS_LABEL_INFORMATION *>(buffer.data());
    // In bytes: 32 characters give 64.
    info->VolumeLabelLength = static_cast<ULONG>(label.size() * sizeof(char16_t));
    std::memcpy(info->VolumeLabel, label.data(), info->VolumeLabelLength);
    IO_STATUS_BLOCK status_block{};
    return ZwSetVolumeInformationFile(opened.handle.get(), &status_block, info, static_cast<ULONG>(buffer.size()),
                                      FileFsLabelInformation);
}

// ntfslabel's answer without its line end.
std::string label_read_by_ntfslabel(const fs::path &volume)
{
    // --no-action keeps ntfslabel from writing to the image, and dropping its messages leaves the
    // label as the sole output.
    std::string out = shell("ntfslabel --no-action " + quoted(volume) + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

TEST_F(NtfsVolume, LabelsSetThroughTheKernelAreWhatNtfslabelReads)
{
    struct LabelCase {
        std::u16string label;
        std::string read;
    };
    // An ordinary label, one of exactly 32 characters, the longest that set_label in the driver
    // lets through, and an empty one, which removes the label.
    const LabelCase cases[] = {
        {u"Renamed volume", "Renamed volume"},
        {u"Thirty-two characters, no more!!", "Thirty-two characters, no more!!"},
        {u"", ""},
    };
    for (const LabelCase &c : cases) {
        SCOPED_TRACE(c.read);
        // A fresh volume for each case, labelled KORVTEST again, so that every label here is a
        // real change, the empty one included.
        make_volume();
        plug_volume();
        ASSERT_EQ(set_label(root, c.label), STATUS_SUCCESS);
        // Asked before unplugging: the new label must show on the running mount, not just after
        // the next one.
        EXPECT_EQ(label_of(root).label, c.label);
        // The volume has to stay usable for files after its label was changed.
        ASSERT_EQ(write_file(root + u"after.txt", "after the label"), STATUS_SUCCESS);
        unplug_volume();
        EXPECT_EQ(label_read_by_ntfslabel(volume), c.read);
        EXPECT_EQ(ntfsfix(), "");
        EXPECT_EQ(cat("/after.txt"), "after the label");
    }
}

// The counterpart to the 32-character case above: one character more is refused, and the old label
// remains both in the kernel's answer and on disk.
TEST_F(NtfsVolume, LabelsLongerThanWindowsAllowsAreRefused)
{
    make_volume();
    plug_volume();
    // 33 characters, the smallest length over the limit.
    EXPECT_EQ(set_label(root, std::u16string(33, u'x')), STATUS_INVALID_VOLUME_LABEL);
    EXPECT_EQ(label_of(root).label, u"KORVTEST");
    unplug_volume();
    EXPECT_EQ(label_read_by_ntfslabel(volume), volume_label);
}

// Writes at a given offset, whatever the handle's current position. The cast is there because
// ZwWriteFile takes a plain pointer, though it only reads from the buffer.
NTSTATUS write_at(HANDLE file, std::uint64_t offset, const std::string &data)
{
    IO_STATUS_BLOCK status_block{};
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    return ZwWriteFile(file, nullptr, nullptr, nullptr, &status_block, const_cast<char *>(data.data()),
                       static_cast<ULONG>(data.size()), &at, nullptr);
}

FILE_STANDARD_INFORMATION standard_of(HANDLE file)
{
    // Starts as zeros, so after a failed query the caller compares zeros, on top of the failure
    // recorded here.
    FILE_STANDARD_INFORMATION standard{};
    IO_STATUS_BLOCK status_block{};
    EXPECT_EQ(ZwQueryInformationFile(file, &status_block, &standard, sizeof standard, FileStandardInformation),
              STATUS_SUCCESS);
    return standard;
}

// A write beyond the end must get real clusters for the gap as well, or fail and leave size,
// content and free space as they were. The refused writes come after a successful one, so there is
// grown content that they could spoil.
TEST_F(NtfsVolume, AWritePastTheEndTakesTheExtensionsClustersOrFailsChangingNothing)
{
    // 8 MiB, which fits in the 32 MiB volume with room to spare.
    constexpr std::uint64_t grown_to = 8u << 20;
    make_volume();
    plug_volume();
    ASSERT_EQ(write_file(root + u"grown.bin", "head"), STATUS_SUCCESS);
    {
        Created file = create(root + u"grown.bin", GENERIC_READ | GENERIC_WRITE, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
        ASSERT_EQ(file.status, STATUS_SUCCESS);
        LONGLONG free_before = size_of(root).AvailableAllocationUnits.QuadPart;
        // A single byte at offset 8388607, the last below 8 MiB, so the end of file lands exactly
        // on grown_to.
        ASSERT_EQ(write_at(file.handle.get(), grown_to - 1, "t"), STATUS_SUCCESS);
        FILE_STANDARD_INFORMATION grown = standard_of(file.handle.get());
        EXPECT_EQ(grown.EndOfFile.QuadPart, static_cast<LONGLONG>(grown_to));
        // A sparse file would have the same end but clusters for its two ends alone, and its
        // allocation would stay far below the size.
        EXPECT_GE(grown.AllocationSize.QuadPart, static_cast<LONGLONG>(grown_to)) << "not a sparse file";
        FILE_FS_SIZE_INFORMATION after = size_of(root);
        LONGLONG taken = (free_before - after.AvailableAllocationUnits.QuadPart) * after.SectorsPerAllocationUnit *
                         after.BytesPerSector;
        // Leaves 4096 bytes of slack, because the four bytes of "head" may already have had a
        // cluster when free_before was taken.
        EXPECT_GE(taken, static_cast<LONGLONG>(grown_to) - 4096);

        // Far past the end of a 32 MiB volume, and from inside the file to past the free space.
        EXPECT_EQ(write_at(file.handle.get(), 100u << 20, "x"), STATUS_DISK_FULL);
        // Begins inside the file and ends at 40 MiB. The first 8 MiB already have clusters, so a
        // driver that wrote as far as it could would overwrite them before running out of space.
        EXPECT_EQ(write_at(file.handle.get(), 0, std::string(40u << 20, 'x')), STATUS_DISK_FULL);
        FILE_STANDARD_INFORMATION refused = standard_of(file.handle.get());
        EXPECT_EQ(refused.EndOfFile.QuadPart, static_cast<LONGLONG>(grown_to));
        // Clusters taken for a refused write must be given back: free space equals the figure from
        // before the two attempts.
        EXPECT_EQ(size_of(root).AvailableAllocationUnits.QuadPart, after.AvailableAllocationUnits.QuadPart);
    }
    ReadBack read = read_file(root + u"grown.bin");
    ASSERT_EQ(read.status, STATUS_SUCCESS);
    // 4 bytes of "head", 8388603 zeros and the final "t" make 8388608. The zeros also show that
    // the gap doesn't expose what its clusters held before.
    std::string expected = "head" + std::string(grown_to - 5, '\0') + "t";
    // Compared as a truth value, so a failure doesn't print 8 MiB of content.
    EXPECT_TRUE(read.data == expected) << "the refused writes changed the file";
    unplug_volume();
    EXPECT_EQ(attributes_of("/grown.bin").find("SPARSE"), std::string::npos) << attributes_of("/grown.bin");
    EXPECT_TRUE(cat("/grown.bin") == expected);
    EXPECT_EQ(ntfsfix(), "");
}

// S-1-5-32-544 and S-1-1-0, and a DACL letting the second do everything.
const platform::security::Bytes administrators_sid = {std::byte{1}, std::byte{2}, std::byte{0}, std::byte{0},
                                                      std::byte{0}, std::byte{0}, std::byte{0}, std::byte{5},
                                                      std::byte{32}, std::byte{0}, std::byte{0}, std::byte{0},
                                                      std::byte{0x20}, std::byte{2}, std::byte{0}, std::byte{0}};

// Builds the list byte by byte: 8 bytes of ACL header, then one entry of 20 bytes, made of 4 for
// its header, 4 for the access mask and 12 for the SID. That gives the 28 in the buffer's size and
// in the header, and both must change if an entry is added.
platform::security::Bytes everyone_may_do_all()
{
    platform::security::Bytes acl(28);
    ACL header{ACL_REVISION, 0, 28, 1, 0};
    ACCESS_ALLOWED_ACE ace{{ACCESS_ALLOWED_ACE_TYPE, 0, 20}, GENERIC_ALL, 0};
    // Revision 1, one sub-authority, authority 1, and the sub-authority 0.
    const BYTE everyone[12] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    std::memcpy(acl.data(), &header, sizeof header);
    // Copies the entry's header and mask without its last field, SidStart, since the SID goes in
    // that place with the next copy.
    std::memcpy(acl.data() + 8, &ace, 8);
    std::memcpy(acl.data() + 16, everyone, sizeof everyone);
    return acl;
}

// Asks twice, as callers of this query do: the first call fails for lack of room but tells the
// length, the second fills a buffer of that length. The result is empty if the descriptor can't be
// parsed.
std::optional<platform::security::DescriptorParts> security_of(HANDLE file, SECURITY_INFORMATION information)
{
    ULONG needed = 0;
    // Smaller than the 20-byte header of any self-relative descriptor, so the first call is sure
    // to be too short.
    BYTE small[8];
    EXPECT_EQ(ZwQuerySecurityObject(file, information, small, sizeof small, &needed), STATUS_BUFFER_TOO_SMALL);
    std::vector<std::byte> descriptor(needed);
    EXPECT_EQ(ZwQuerySecurityObject(file, information, descriptor.data(), needed, &needed), STATUS_SUCCESS);
    return platform::security::read_self_relative(descriptor);
}

TEST_F(NtfsVolume, SecurityDescriptorsAreKeptPartByPartAndAuditedClean)
{
    make_volume();
    plug_volume();
    ASSERT_EQ(write_file(root + u"owned.txt", "x"), STATUS_SUCCESS);
    {
        // One right for each thing done below: READ_CONTROL for the queries, WRITE_DAC for the
        // access list, WRITE_OWNER for the owner.
        Created file = create(root + u"owned.txt", READ_CONTROL | WRITE_OWNER | WRITE_DAC, FILE_OPEN);
        ASSERT_EQ(file.status, STATUS_SUCCESS);
        auto before = security_of(file.handle.get(), OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                                         DACL_SECURITY_INFORMATION);
        ASSERT_TRUE(before);
        // Holds an owner as well as an access list. The first call names just the list, so the
        // owner in the descriptor must be ignored; the second passes the same descriptor for the
        // owner's sake.
        platform::security::DescriptorParts given{SE_DACL_PRESENT, administrators_sid, {}, {}, everyone_may_do_all()};
        auto descriptor = platform::security::self_relative(given);
        ASSERT_EQ(ZwSetSecurityObject(file.handle.get(), DACL_SECURITY_INFORMATION, descriptor.data()), STATUS_SUCCESS);
        auto after = security_of(file.handle.get(),
                                 OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
        ASSERT_TRUE(after);
        // Only the part that was named may change, which is why owner and group are compared with
        // what was read beforehand.
        EXPECT_EQ(after->dacl, given.dacl);
        EXPECT_EQ(after->owner, before->owner) << "the owner was not named";
        EXPECT_EQ(after->group, before->group);
        ASSERT_EQ(ZwSetSecurityObject(file.handle.get(), OWNER_SECURITY_INFORMATION, descriptor.data()), STATUS_SUCCESS);
        auto owned = security_of(file.handle.get(), OWNER_SECURITY_INFORMATION);
        ASSERT_TRUE(owned);
        EXPECT_EQ(owned->owner, administrators_sid);
        // A query returns the parts it was asked for, so the list stays out although the file has
        // one.
        EXPECT_TRUE(owned->dacl.empty()) << "only the owner was asked for";
    }
    unplug_volume();
    int status = 0;
    // Descriptors are kept in the volume's own metadata; ntfssecaudit goes through that from
    // outside, and its exit status of 0 says that it found nothing to complain about.
    std::string audit = shell("ntfssecaudit -a " + quoted(volume), &status);
    EXPECT_EQ(status, 0) << audit;
    EXPECT_EQ(ntfsfix(), "");
}

// Each record is 24 bytes of sizes and the name; the second starts 8-byte aligned.
TEST_F(NtfsVolume, StreamListingsFillWholeRecordsAndSayWhenThereIsMore)
{
    make_volume();
    plug_volume();
    // The two streams have different sizes, 5 and 3 bytes, so that a swap of their records would
    // be noticed.
    ASSERT_EQ(write_file(root + u"f.txt", "12345"), STATUS_SUCCESS);
    ASSERT_EQ(write_file(root + u"f.txt:ab", "xyz"), STATUS_SUCCESS);
    // Seven characters of two bytes, so 38 in all. The padding up to the next record isn't
    // counted.
    constexpr ULONG first_length = 24 + 7 * 2;            // "::$DATA"
    // Adding 7 and clearing the low three bits rounds up to a multiple of 8: 38 becomes 45, then
    // 40.
    constexpr ULONG second_at = (first_length + 7) & ~7u; // 40
    // 40 + 24 + 18 = 82, again without padding after the last record.
    constexpr ULONG both_length = second_at + 24 + 9 * 2; // ":ab:$DATA"
    struct Case {
        ULONG room;
        NTSTATUS status;
        ULONG_PTR information;
    };
    // The rooms lie on either side of each limit: below 38 bytes not even the first record fits,
    // from 38 to 81 only the first is returned with a warning that there is more, and from 82 on
    // both are. Information counts whole records, so a room of 81 still reports 38.
    const Case cases[] = {
        {0, STATUS_BUFFER_TOO_SMALL, 0},
        {first_length - 1, STATUS_BUFFER_TOO_SMALL, 0},
        {first_length, STATUS_BUFFER_OVERFLOW, first_length},
        {both_length - 1, STATUS_BUFFER_OVERFLOW, first_length},
        {both_length, STATUS_SUCCESS, both_length},
        {4096, STATUS_SUCCESS, both_length},
    };
    Created file = create(root + u"f.txt", GENERIC_READ, FILE_OPEN);
    ASSERT_EQ(file.status, STATUS_SUCCESS);
    for (const Case &c : cases) {
        // One byte more than the call is told about, filled with a known value. It shows a write
        // past the end, and gives the case with no room a buffer to point to.
        std::vector<BYTE> buffer(c.room + 1, 0xCC);
        IO_STATUS_BLOCK status_block{};
        EXPECT_EQ(ZwQueryInformationFile(file.handle.get(), &status_block, buffer.data(), c.room, FileStreamInformation),
                  c.status)
            << c.room;
        EXPECT_EQ(status_block.Information, c.information) << c.room;
        EXPECT_EQ(buffer[c.room], 0xCC) << "written past the buffer of " << c.room;
        // Only a complete answer holds both records to unpack.
        if (c.status != STATUS_SUCCESS)
            continue;
        FILE_STREAM_INFORMATION first, second;
        // Copied out because a byte buffer needn't be aligned for the structure. Of the second
        // record just the fixed part is taken, up to where its name begins.
        std::memcpy(&first, buffer.data(), sizeof first);
        std::memcpy(&second, buffer.data() + first.NextEntryOffset, offsetof(FILE_STREAM_INFORMATION, StreamName));
        EXPECT_EQ(first.NextEntryOffset, second_at);
        EXPECT_EQ(first.StreamSize.QuadPart, 5);
        // Zero marks the last record in the chain.
        EXPECT_EQ(second.NextEntryOffset, 0u);
        EXPECT_EQ(second.StreamSize.QuadPart, 3);
        // Nine characters, counted in bytes.
        EXPECT_EQ(second.StreamNameLength, 18u);
        std::u16string name(9, u'\0');
        // The name starts 24 bytes into the second record, at 64 in the buffer, and carries no
        // terminating zero, so its length has to come from the caller.
        std::memcpy(name.data(), buffer.data() + second_at + 24, 18);
        EXPECT_EQ(name, u":ab:$DATA");
    }
}

} // namespace
} // namespace nt::test
