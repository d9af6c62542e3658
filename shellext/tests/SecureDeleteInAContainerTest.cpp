// Secure deletion on the FAT32 volume of a mounted Korvana container: once the container is
// dismounted and decrypted offline with nothing but its password, none of the deleted files'
// bytes are in the volume and fsck.fat finds it clean.
#include "FormatThroughFmifs.h"
#include "OnAMachineWithKorvdrv.h"
#include "SecureDeleteFixture.h"

#include "crypto/Modes.h"
#include "crypto/VolumeHeader.h"

namespace shellext::testing {
namespace {

using machine::testing::format_through_fmifs;

constexpr const char *password = "wiped in a container";
constexpr uint64_t volume_sectors = 80 * 2048; // 40 MiB: room for FAT32's least clusters
constexpr int program_aes_chain = 1;

class SecureDeleteInAContainer : public korvdrv::testing::OnAMachineWithKorvdrv {
protected:
    void SetUp() override
    {
        OnAMachineWithKorvdrv::SetUp();
        win32::ui::MessageSink::instance().clear();
    }
    void TearDown() override
    {
        win32::ui::MessageSink::instance().clear();
        OnAMachineWithKorvdrv::TearDown();
    }

    // The container's volume decrypted with the password alone.
    std::string DecryptOffline(const std::string &container)
    {
        std::ifstream in(machine.c_drive(container), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.size(), (volume_sectors + 1) * 512);
        PCRYPTO_CONTEXT context = nullptr;
        EXPECT_EQ(DecryptVolumeHeader(bytes.data(), password, &context), VOLDRV_OK);
        if (!context)
            return {};
        DecryptSectors(bytes.data() + 512, 1, volume_sectors, context->KeySchedules, context->IvSeed,
                       context->ChainId);
        CloseCrypto(context);
        return std::string(bytes.begin() + 512, bytes.end());
    }
};

TEST_F(SecureDeleteInAContainer, LeavesNoByteOfTheFilesInTheDecryptedVolume)
{
    ASSERT_EQ(mount(make_container("wipe.qvd", program_aes_chain, password, volume_sectors), password), VOLDRV_OK);
    ASSERT_TRUE(format_through_fmifs(u'E', u"FAT32", u"WIPE", 0));
    std::vector<std::string> markers;
    ASSERT_TRUE(CreateDirectoryA("E:\\letters", nullptr));
    for (int i = 0; i < 20; ++i) {
        std::string label = "letter" + std::to_string(i);
        markers.push_back(MarkerOf(label));
        ASSERT_TRUE(machine::testing::write_file("E:\\letters\\" + label + ".txt",
                                                 MarkedContents(label, 3000 + static_cast<std::size_t>(i) * 4099)));
    }
    markers.push_back(MarkerOf("big"));
    ASSERT_TRUE(machine::testing::write_file("E:\\big.bin", MarkedContents("big", 3u << 20)));
    ASSERT_TRUE(machine::testing::write_file("E:\\kept.txt", "still here"));

    CStringArray items;
    items.Add("E:\\big.bin");
    items.Add("E:\\letters");
    {
        CSecureDeleteEngine engine;
        ASSERT_TRUE(engine.StartDelete(items, nullptr));
        engine.WaitForWorker();
    }
    EXPECT_EQ(GetFileAttributesA("E:\\letters"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("E:\\big.bin"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(machine::testing::read_file("E:\\kept.txt"), "still here");
    ASSERT_EQ(dismount(), VOLDRV_OK);

    std::string volume = DecryptOffline("wipe.qvd");
    ASSERT_FALSE(volume.empty());
    // The decrypted volume shows the files' markers when they are there: the kept file is.
    EXPECT_NE(volume.find("still here"), std::string::npos);
    for (const std::string &marker : markers)
        EXPECT_EQ(volume.find(marker), std::string::npos) << marker;
    std::filesystem::path image = machine.layout().root / "wipe.plain";
    std::ofstream(image, std::ios::binary).write(volume.data(), static_cast<std::streamsize>(volume.size()));
    Command fsck = run(tool("fsck.fat -n '" + image.string() + "'"));
    EXPECT_EQ(fsck.exit_code, 0) << fsck.output;
}

} // namespace
} // namespace shellext::testing
