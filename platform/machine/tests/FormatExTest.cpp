// The formatting library on a running machine: volumes formatted through FormatEx as programs
// call it, then judged offline on the unplugged image.
#include "VolumeImages.h"

#include <fmifs.h>

namespace machine::testing {
namespace {

using FormattedVolume = OnAPluggedVolume;

// What the callback heard in one format.
struct Heard {
    // Percents are kept in order of arrival, including the one that was answered with FALSE.
    std::vector<ULONG> percents;
    std::vector<BOOLEAN> finished;
    // True only while the newest packet is the end-of-format one: listen clears it on entry and
    // sets it again for FmIfsFinished, so a later packet of another type leaves it false.
    bool finished_last = false;
};
// listen dereferences this unchecked, so it must point at a live Heard for as long as FormatEx can
// call back, and two formats cannot run at once.
Heard *heard = nullptr; // the callback has no context argument: the format in progress
// At 101 a full run up to 100 is never stopped. It is shared by the tests of this process, so a
// test that lowers it has to put it back.
ULONG stop_at_percent = 101; // the callback answers FALSE from this percent on

BOOLEAN WINAPI listen(FMIFS_PACKET_TYPE type, ULONG, PVOID data)
{
    heard->finished_last = false;
    if (type == FmIfsPercentCompleted) {
        ULONG percent = *static_cast<ULONG *>(data);
        // Stored before the stop check, so the percent that was answered with FALSE is the last
        // one in the list.
        heard->percents.push_back(percent);
        if (percent >= stop_at_percent)
            return FALSE;
    }
    if (type == FmIfsFinished) {
        heard->finished.push_back(*static_cast<BOOLEAN *>(data));
        heard->finished_last = true;
    }
    return TRUE;
}

// One FormatEx call the way programs make it: the library loaded by name, freed afterwards.
Heard format(char letter, const std::u16string &file_system, const std::u16string &label, bool quick,
             ULONG cluster_bytes, FMIFS_MEDIA_TYPE media = FmMediaFixed)
{
    Heard result;
    heard = &result;
    HMODULE library = LoadLibraryA("fmifs.dll");
    EXPECT_NE(library, nullptr);
    // The library is already loaded, and GetModuleHandleA takes no reference of its own, so the
    // single FreeLibrary below balances LoadLibraryA. The step through void (*)() is a neutral
    // function pointer type between two unrelated signatures.
    auto format_ex = reinterpret_cast<PFORMATEX>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("fmifs.dll"), "FormatEx")));
    EXPECT_NE(format_ex, nullptr);
    if (format_ex) {
        // The parameters are const; these local copies give the call writable characters through
        // data(). For letter E the root is E:\.
        std::u16string root{static_cast<char16_t>(letter), u':', u'\\'};
        std::u16string name = file_system;
        std::u16string text = label;
        format_ex(root.data(), media, name.data(), text.data(), quick ? TRUE : FALSE, cluster_bytes, listen);
    }
    EXPECT_TRUE(FreeLibrary(library));
    // result is about to go out of scope, so the callback's pointer is dropped with it.
    heard = nullptr;
    return result;
}

// The ASSERT lines leave only this helper, not the test that called it, so a caller that needs a
// percent has to check for one itself.
void expect_heard_a_whole_format(const Heard &heard, bool succeeded)
{
    ASSERT_FALSE(heard.finished.empty());
    EXPECT_EQ(heard.finished.size(), 1u);
    EXPECT_TRUE(heard.finished_last) << "the end-of-format packet comes last";
    EXPECT_EQ(heard.finished.back(), succeeded ? TRUE : FALSE);
    // A refused format may end before it reports any progress, so percents are judged only for a
    // success.
    if (!succeeded)
        return;
    ASSERT_FALSE(heard.percents.empty());
    // Repeats are allowed: 0, 10, 10, 100 passes, while 0, 20, 10, 100 fails.
    EXPECT_TRUE(std::is_sorted(heard.percents.begin(), heard.percents.end()));
    EXPECT_EQ(heard.percents.back(), 100u);
}

TEST_F(FormattedVolume, CallbackThatStopsTheFormatEndsItUnfinished)
{
    std::filesystem::path image = machine.layout().disks() / "part.img";
    write_partitioned_image(image);
    std::string root = plug(image, false);
    // A report of 0 would still be answered with TRUE; 10 is at least 1, gets FALSE, and so must
    // be the last percent heard.
    stop_at_percent = 1; // after the tool has run, before the volume is touched
    Heard stopped = format(root[0], u"FAT", u"", true, 0);
    // Restored before the first check, because a failing ASSERT returns at once and would leave
    // later formats stopping at 1.
    stop_at_percent = 101;
    expect_heard_a_whole_format(stopped, false);
    ASSERT_FALSE(stopped.percents.empty());
    EXPECT_EQ(stopped.percents.back(), 10u) << "nothing is heard after the callback said stop";
    EXPECT_FALSE(volume_information(root).ok) << "the volume stays without a file system";
}

struct FatCase {
    const char16_t *file_system;
    const char *expected_name;
    const char *label;
    bool quick;
    // With 0 the library chooses, and the check of the cluster size in fsck's output is left out.
    ULONG cluster_bytes;
    const char *fsck_type; // how fsck.fat -v names the FAT
};

TEST_F(FormattedVolume, FatFormatsOfAPartitionPassTheToolsAndHoldFiles)
{
    // Between them the two cases cover a full format with the default cluster size and a quick one
    // with a size asked for.
    const FatCase cases[] = {
        {u"FAT", "FAT", "KORVFAT", false, 0, "16 bit entries"},
        {u"FAT32", "FAT32", "KORV32", true, 512, "32 bit entries"},
    };
    for (const FatCase &c : cases) {
        SCOPED_TRACE(c.expected_name);
        std::filesystem::path image = machine.layout().disks() / "part.img";
        write_partitioned_image(image);
        std::string root = plug(image, false);
        EXPECT_FALSE(volume_information(root).ok) << "a blank partition has no file system";

        // Widens each char to one char16_t, which is right only for ASCII labels.
        std::u16string label(c.label, c.label + std::strlen(c.label));
        expect_heard_a_whole_format(format(root[0], c.file_system, label, c.quick, c.cluster_bytes), true);
        VolumeInformation info = volume_information(root);
        ASSERT_TRUE(info.ok) << GetLastError();
        EXPECT_EQ(info.file_system, c.expected_name);
        EXPECT_EQ(info.label, c.label);
        ASSERT_TRUE(write_file(root + "written after format.txt", "the new volume holds this"));
        EXPECT_EQ(read_file(root + "written after format.txt"), "the new volume holds this");
        // Taken after the file is written and before the unplug, so the figure already counts the
        // file's clusters and can equal what mdir reports from the same image.
        ULARGE_INTEGER available{}, total{}, free{};
        ASSERT_TRUE(GetDiskFreeSpaceExA(root.c_str(), &available, &total, &free));
        unplug();

        std::filesystem::path volume = extract_partition(image);
        // With -n fsck.fat only reads the volume, so the later tools see what the format and the
        // write left; -v makes it print the FAT width and the cluster size searched for below.
        Command fsck = run(tool("fsck.fat -n -v " + volume.string()));
        EXPECT_EQ(fsck.exit_code, 0) << fsck.output;
        EXPECT_NE(fsck.output.find(c.fsck_type), std::string::npos) << fsck.output;
        if (c.cluster_bytes) {
            EXPECT_NE(fsck.output.find(std::to_string(c.cluster_bytes) + " bytes per cluster"), std::string::npos)
                << fsck.output;
        }
        Command label_read = run("mlabel -s -i " + volume.string() + " ::");
        EXPECT_NE(label_read.output.find(std::string("Volume label is ") + c.label), std::string::npos)
            << label_read.output;
        Command listing = run("mdir -i " + volume.string() + " ::");
        EXPECT_NE(listing.output.find("written after format.txt"), std::string::npos) << listing.output;
        EXPECT_EQ(free_bytes_listed(listing.output), free.QuadPart) << listing.output;
        EXPECT_EQ(available.QuadPart, free.QuadPart);
        // Both files go before the next case, which builds its image under the same name.
        std::filesystem::remove(volume);
        std::filesystem::remove(image);
    }
}

TEST_F(FormattedVolume, NtfsFormatOfAPartitionMountsAndPassesTheTools)
{
    if (!tool_installed("mkntfs") || !tool_installed("ntfslabel") || !tool_installed("ntfsls"))
        GTEST_SKIP() << "ntfs-3g's tools are not installed";
    std::filesystem::path disk = machine.layout().disks() / "part.img";
    write_partitioned_image(disk);
    std::string root = plug(disk, false);
    expect_heard_a_whole_format(format(root[0], u"NTFS", u"KorvNtfs", true, 4096), true);
    VolumeInformation mounted = volume_information(root);
    ASSERT_TRUE(mounted.ok) << GetLastError();
    EXPECT_EQ(mounted.file_system, "NTFS");
    EXPECT_EQ(mounted.label, "KorvNtfs");
    ASSERT_TRUE(write_file(root + "on ntfs.txt", "written through the machine"));
    EXPECT_EQ(read_file(root + "on ntfs.txt"), "written through the machine");
    unplug();
    std::filesystem::path image = extract_partition(disk);
    Command listing = run(tool("ntfsls " + image.string()));
    EXPECT_NE(listing.output.find("on ntfs.txt"), std::string::npos) << listing.output;
    // With --no-action ntfslabel reads the label and writes nothing.
    Command label = run(tool("ntfslabel --no-action " + image.string()));
    EXPECT_EQ(label.exit_code, 0) << label.output;
    EXPECT_NE(label.output.find("KorvNtfs"), std::string::npos) << label.output;
    Command info = run(tool("ntfsinfo -m " + image.string()));
    EXPECT_EQ(info.exit_code, 0) << info.output;
    EXPECT_NE(info.output.find("Cluster Size: 4096"), std::string::npos) << info.output;
}

TEST_F(FormattedVolume, FormatRefusedByTheLockEndsInFailureAndLeavesTheVolume)
{
    std::filesystem::path image = machine.layout().disks() / "part.img";
    write_fat_partition_image(image, "-n BEFORE");
    std::string root = plug(image, false);
    ASSERT_TRUE(write_file(root + "kept.txt", "still here"));
    // Held open across the format: a file in use on the volume is what has the lock refused.
    HANDLE open_file = CreateFileA((root + "kept.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open_file, INVALID_HANDLE_VALUE);

    expect_heard_a_whole_format(format(root[0], u"FAT32", u"AFTER", true, 0, FmMediaRemovable), false);
    CloseHandle(open_file);
    VolumeInformation info = volume_information(root);
    // The old label and the file's old contents together show that neither the boot area nor the
    // data was replaced by the AFTER volume.
    EXPECT_EQ(info.label, "BEFORE");
    EXPECT_EQ(read_file(root + "kept.txt"), "still here");
    unplug();
    EXPECT_EQ(run(tool("fsck.fat -n " + extract_partition(image).string())).exit_code, 0);
}

TEST_F(FormattedVolume, BadFormatRequestsEndInFailure)
{
    std::filesystem::path image = machine.layout().disks() / "stick.img";
    // resize_file needs an existing file, so one byte creates it and the growth fills the rest
    // with zeros: a stick with no file system.
    std::ofstream(image, std::ios::binary).put('\0');
    std::filesystem::resize_file(image, removable_bytes);
    std::string root = plug(image, true);
    struct BadCase {
        const char *what;
        char letter;
        const char16_t *file_system;
        ULONG cluster_bytes;
    };
    // 768 is one and a half sectors of 512 bytes. The other two cases fail on the name and on the
    // drive.
    const BadCase cases[] = {
        {"unknown file system", root[0], u"EXT4", 0},
        {"cluster not a multiple of sectors", root[0], u"FAT", 768},
        {"no such drive", 'Q', u"FAT", 0},
    };
    // The cases share one plugged stick, so the single check after the loop covers them all.
    for (const BadCase &c : cases)
        expect_heard_a_whole_format(format(c.letter, c.file_system, u"", true, c.cluster_bytes), false);
    EXPECT_FALSE(volume_information(root).ok) << "the volume stays without a file system";
}

} // namespace
} // namespace machine::testing
