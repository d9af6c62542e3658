// A mounted volume formatted by the system formatter while mounted, used, dismounted, and then
// decrypted offline with the crypto library alone and judged by the file-system tools.
#include "OnAMachineWithKorvdrv.h"
#include "VolumeImages.h"

#include "crypto/Modes.h"
#include "crypto/VolumeHeader.h"

#include <fmifs.h>

namespace korvdrv::testing {
namespace {

using machine::testing::Command;
using machine::testing::run;
using machine::testing::tool;
using machine::testing::tool_installed;
using machine::testing::write_file;

constexpr const char *password = "formatted volume";
constexpr uint64_t volume_sectors = 80 * 2048; // 40 MiB: room for FAT32's least clusters
constexpr const char *root = "E:\\";

// The callback has no context argument: what the format in progress was told last.
BOOLEAN format_finished = FALSE;
// Kept apart from the result, so that a format that ended in failure differs from one that never
// reported its end.
bool format_heard_end = false;

// Runs during FormatEx. Only the finishing packet is read, because the type decides what data
// points to; returning TRUE for the others lets the format go on.
BOOLEAN WINAPI listen(FMIFS_PACKET_TYPE type, ULONG, PVOID data)
{
    if (type == FmIfsFinished) {
        format_finished = *static_cast<BOOLEAN *>(data);
        format_heard_end = true;
    }
    return TRUE;
}

// FormatEx as a program calls it: the library loaded by name; true when the callback heard success.
bool format_with_fmifs(const std::u16string &file_system, const std::u16string &label, ULONG cluster_bytes)
{
    // Both flags are cleared first, or the success of an earlier format would stand in for one
    // that never called back.
    format_finished = FALSE;
    format_heard_end = false;
    HMODULE library = LoadLibraryA("fmifs.dll");
    if (library == nullptr)
        return false;
    auto format_ex = reinterpret_cast<PFORMATEX>(reinterpret_cast<void (*)()>(GetProcAddress(library, "FormatEx")));
    if (format_ex != nullptr) {
        // FormatEx takes pointers to writable text, hence copies rather than the const arguments.
        // They live until the call returns.
        std::u16string drive = u"E:\\";
        std::u16string name = file_system;
        std::u16string text = label;
        // TRUE asks for a quick format, and a cluster size of 0 leaves the choice to the
        // formatter. The call returns after the format is over, so the flags can be read below.
        format_ex(drive.data(), FmMediaFixed, name.data(), text.data(), TRUE, cluster_bytes, listen);
    }
    FreeLibrary(library);
    return format_ex != nullptr && format_heard_end && format_finished;
}

// A file of a few clusters, so that a chain and not just one cluster is judged.
std::string file_content()
{
    std::string content;
    // The text is the same on each call and ends with the first line that reaches 200000 bytes,
    // which takes 49 clusters of 4096 bytes.
    for (int line = 0; content.size() < 200000; line++)
        content += "line " + std::to_string(line) + " of the file on the encrypted volume\n";
    return content;
}

std::string read_whole_file(const std::string &path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The callers compare the result with the expected text, so a failed open shows up in the
    // test's message.
    if (file == INVALID_HANDLE_VALUE)
        return "<cannot open>";
    // One read of at most 1 MiB is enough for file_content; a longer file would come back cut off.
    std::string content(1u << 20, '\0');
    DWORD read = 0;
    ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
    CloseHandle(file);
    content.resize(read);
    return content;
}

std::string tool_output(const std::string &command)
{
    return run(tool(command)).output;
}

// Joins the two halves of a format test: the driver encrypts while the volume is mounted, and the
// crypto library alone must then recover a file system from the container.
class FormattedVolume : public OnAMachineWithKorvdrv {
protected:
    // The container's volume decrypted with nothing but the password, as an image of its own.
    std::filesystem::path decrypt_offline(const std::string &container)
    {
        std::vector<uint8_t> bytes = read_container(machine.c_drive(container));
        // One sector more than the volume, for the header in front of it.
        EXPECT_EQ(bytes.size(), (volume_sectors + 1) * 512);
        PCRYPTO_CONTEXT context = nullptr;
        EXPECT_EQ(DecryptVolumeHeader(bytes.data(), password, &context), VOLDRV_OK);
        // The checks above only record a failure, since ASSERT cannot be used in a function that
        // returns a value. The empty path tells the caller to stop.
        if (context == nullptr)
            return {};
        // Decrypts in place. The volume's first sector is container sector 1 and was encrypted
        // under that number, so counting from 0 would yield garbage.
        DecryptSectors(bytes.data() + 512, 1, volume_sectors, context->KeySchedules, context->IvSeed,
                       context->ChainId);
        // The key schedules belong to the context, so it is closed only after the last sector is
        // decrypted.
        CloseCrypto(context);
        std::filesystem::path image = machine.layout().root / (container + ".plain");
        // The header sector is left out, which puts the boot sector at offset 0, where the tools
        // look for it.
        std::ofstream(image, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data() + 512), static_cast<std::streamsize>(bytes.size() - 512));
        return image;
    }
};

TEST_F(FormattedVolume, Fat32FormatOfAMountedVolumeDecryptsToWhatFsckAndMtoolsAccept)
{
    ASSERT_EQ(mount(make_container("fat32.qvd", 1, password, volume_sectors), password), VOLDRV_OK);
    ASSERT_TRUE(format_with_fmifs(u"FAT32", u"KORVFAT32", 0));
    machine::testing::VolumeInformation info = machine::testing::volume_information(root);
    ASSERT_TRUE(info.ok) << GetLastError();
    EXPECT_EQ(info.file_system, "FAT32");
    EXPECT_EQ(info.label, "KORVFAT32");
    std::string content = file_content();
    ASSERT_TRUE(write_file("E:\\On the volume.txt", content)) << GetLastError();
    EXPECT_EQ(read_whole_file("E:\\On the volume.txt"), content);
    // Dismounted before the container is read, so the tools judge what the dismount left on the
    // host.
    ASSERT_EQ(dismount(), VOLDRV_OK);

    std::filesystem::path image = decrypt_offline("fat32.qvd");
    ASSERT_FALSE(image.empty());
    // With -n the checker changes nothing, and -v prints the table's entry width, which tells
    // FAT32 from FAT16.
    Command fsck = run(tool("fsck.fat -n -v " + image.string()));
    EXPECT_EQ(fsck.exit_code, 0) << fsck.output;
    EXPECT_NE(fsck.output.find("32 bit entries"), std::string::npos) << fsck.output;
    EXPECT_NE(tool_output("mlabel -s -i " + image.string() + " ::").find("Volume label is KORVFAT32"),
              std::string::npos);
    // mtype reads by way of the directory entry and the cluster chain, so equal text proves both,
    // along with the data.
    EXPECT_EQ(tool_output("mtype -i " + image.string() + " '::On the volume.txt'"), content);
}

TEST_F(FormattedVolume, NtfsFormatOfAMountedVolumeDecryptsToWhatNtfsToolsAccept)
{
    if (!tool_installed("ntfsls") || !tool_installed("ntfscat") || !tool_installed("ntfslabel"))
        GTEST_SKIP() << "ntfs-3g's tools are not installed";
    ASSERT_EQ(mount(make_container("ntfs.qvd", 1, password, volume_sectors), password), VOLDRV_OK);
    // An explicit cluster size, looked for again in ntfsinfo's output at the end.
    ASSERT_TRUE(format_with_fmifs(u"NTFS", u"KorvNtfs", 4096));
    machine::testing::VolumeInformation info = machine::testing::volume_information(root);
    ASSERT_TRUE(info.ok) << GetLastError();
    EXPECT_EQ(info.file_system, "NTFS");
    EXPECT_EQ(info.label, "KorvNtfs");
    // A change to the metadata after the format; ntfslabel must find this label, not the first
    // one, in the decrypted image.
    ASSERT_TRUE(SetVolumeLabelA(root, "Relabelled on E")) << GetLastError();
    EXPECT_EQ(machine::testing::volume_information(root).label, "Relabelled on E");
    std::string content = file_content();
    ASSERT_TRUE(write_file("E:\\On the volume.txt", content)) << GetLastError();
    EXPECT_EQ(read_whole_file("E:\\On the volume.txt"), content);
    ASSERT_EQ(dismount(), VOLDRV_OK);

    std::filesystem::path image = decrypt_offline("ntfs.qvd");
    ASSERT_FALSE(image.empty());
    Command fix = run(tool("ntfsfix -n " + image.string()));
    EXPECT_EQ(fix.exit_code, 0) << fix.output;
    EXPECT_NE(tool_output("ntfsls " + image.string()).find("On the volume.txt"), std::string::npos);
    // The tool's messages on stderr are dropped, as one such line in the output would spoil the
    // exact comparison.
    EXPECT_EQ(run("(" + tool("ntfscat " + image.string() + " '/On the volume.txt'") + " 2>/dev/null)").output, content);
    EXPECT_EQ(tool_output("ntfslabel --no-action " + image.string()), "Relabelled on E\n");
    Command info_tool = run(tool("ntfsinfo -m " + image.string()));
    EXPECT_EQ(info_tool.exit_code, 0) << info_tool.output;
    EXPECT_NE(info_tool.output.find("Cluster Size: 4096"), std::string::npos) << info_tool.output;
}

// A file open on the FAT volume keeps its lock from succeeding; stopping the service still ends
// both volumes and leaves no name behind, and the open file fails from then on.
TEST_F(FormattedVolume, StoppingTheServiceEndsEveryVolumeEvenOneWithAFileOpen)
{
    ASSERT_EQ(mount(make_container("busy.qvd", 1, password, volume_sectors), password), VOLDRV_OK);
    ASSERT_TRUE(format_with_fmifs(u"FAT32", u"BUSY", 0));
    // The second volume stays unformatted and idle on F, so the stop has to deal with one free
    // volume and one in use.
    ASSERT_EQ(mount(make_container("idle.qvd", 3, password, 64), password, drive_e + 1), VOLDRV_OK);
    HANDLE open_file = CreateFileA("E:\\open.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(open_file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(open_file, "kept open", 9, &done, nullptr));
    // Without force, the open file must make the dismount fail; this shows the volume really is
    // busy before the stop.
    EXPECT_EQ(dismount(drive_e, 0), VOLDRV_ERR_IN_USE);

    // The test's own handle goes first, since an open handle to the control device would keep the
    // driver from unloading. The variable is reset so that the closed handle is not taken for a
    // live one.
    CloseHandle(control);
    control = INVALID_HANDLE_VALUE;
    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status)) << GetLastError();
    char targets[256];
    // QueryDosDevice returns 0 for a name that does not exist.
    for (const char *name : {"E:", "F:", "Korvdrv"})
        EXPECT_EQ(QueryDosDeviceA(name, targets, sizeof targets), 0u) << name;
    char back[16];
    EXPECT_FALSE(ReadFile(open_file, back, sizeof back, &done, nullptr));
    CloseHandle(open_file);
}

} // namespace
} // namespace korvdrv::testing
