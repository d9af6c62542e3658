// The MFT scrub after a delete run on an NTFS volume that mkntfs made: free records carrying the
// engine's wipe names are blanked, other records stay, and ntfs-3g's tools find the volume sound.
#include "ScrubVolumeFixture.h"

#include "shellext/NtfsScrubber.h"

namespace scrub::testing {
namespace {

const std::string kept_text = "kept on NTFS, byte for byte\r\n";

class NtfsScrub : public OnAScrubbedVolume {
protected:
    void SetUp() override
    {
        OnAScrubbedVolume::SetUp();
        image = machine.layout().disks() / "scrub-ntfs.img";
        std::filesystem::create_directories(image.parent_path());
        std::ofstream(image, std::ios::binary | std::ios::trunc).close();
        std::filesystem::resize_file(image, 24u << 20);
        Command made = run(tool("mkntfs -F -f -q -s 512 '" + image.string() + "'"));
        ASSERT_EQ(made.exit_code, 0) << made.output;
        plug_image();
    }

    // As the engine leaves a wiped file: renamed to `final_name`, then deleted. The files are all
    // made first, so that none takes the record another one freed.
    void delete_as(const std::string &name, const std::string &final_name)
    {
        ASSERT_TRUE(MoveFileA(path(name).c_str(), path(final_name).c_str()));
        ASSERT_TRUE(DeleteFileA(path(final_name).c_str()));
    }

    std::string undeletable() const { return run(tool("ntfsundelete --scan --force '" + image.string() + "'")).output; }
};

TEST_F(NtfsScrub, FreeRecordsWithWipeNamesAreBlankedAndTheVolumeStaysSound)
{
    ASSERT_TRUE(machine::testing::write_file(path("keep.txt"), kept_text));
    for (const char *name : {"secret.doc", "report.txt", "other.doc"})
        ASSERT_TRUE(machine::testing::write_file(path(name), "wiped contents"));
    delete_as("secret.doc", "Pe000000.lto");
    delete_as("report.txt", "Pea00000.lto");
    delete_as("other.doc", "PE000001.LTO"); // not a wipe name: case counts
    CMftScrubber scrubber;
    EXPECT_EQ(scrubber.ScrubMft(root[0]), CMftScrubber::MFT_SCRUB_DONE);
    EXPECT_EQ(scrubber.BlankedRecords(), 2u);
    EXPECT_EQ(machine::testing::read_file(path("keep.txt")), kept_text);
    unplug();
    std::string listed = undeletable();
    EXPECT_EQ(listed.find("Pe000000.lto"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Pea00000.lto"), std::string::npos) << listed;
    EXPECT_NE(listed.find("PE000001.LTO"), std::string::npos) << listed;
    EXPECT_FALSE(image_holds(utf16("Pe000000.lto")));
    Command fix = run(tool("ntfsfix -n '" + image.string() + "'"));
    EXPECT_EQ(fix.exit_code, 0) << fix.output;
    Command cat = run(tool("ntfscat '" + image.string() + "' keep.txt"));
    EXPECT_EQ(cat.output, kept_text);
}

TEST_F(NtfsScrub, AVolumeInUseIsNotLockedAndNoRecordIsWritten)
{
    ASSERT_TRUE(machine::testing::write_file(path("keep.txt"), kept_text));
    ASSERT_TRUE(machine::testing::write_file(path("secret.doc"), "wiped contents"));
    delete_as("secret.doc", "Pe000000.lto");
    HANDLE busy = CreateFileA(path("keep.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    CMftScrubber scrubber;
    EXPECT_EQ(scrubber.ScrubMft(root[0]), CMftScrubber::MFT_SCRUB_LOCK_REFUSED);
    EXPECT_EQ(scrubber.BlankedRecords(), 0u);
    CloseHandle(busy);
    unplug();
    std::string listed = undeletable();
    EXPECT_NE(listed.find("Pe000000.lto"), std::string::npos) << listed;
}

} // namespace
} // namespace scrub::testing
