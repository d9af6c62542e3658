// A shell link saved at the root of a plugged removable FAT drive, as a prepared drive carries
// its mount shortcut: lnkinfo reads the target, the arguments and the volume it lies on.
#include "LnkInfo.h"
#include "VolumeImages.h"

#include <shobjidl.h>

#include <map>

namespace machine::testing {
namespace {

using ShellLinkOnADrive = OnAPluggedVolume;

// COM must already be initialized on the calling thread. The result is that of the first step to
// fail among creating the link, asking for IPersistFile and saving.
HRESULT save_link(const std::string &target, const char *arguments, const std::u16string &file)
{
    IShellLinkA *link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void **>(&link));
    if (FAILED(result))
        return result;
    link->SetPath(target.c_str());
    link->SetDescription("Korvana");
    link->SetArguments(arguments);
    IPersistFile *persist = nullptr;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist));
    if (SUCCEEDED(result)) {
        result = persist->Save(file.c_str(), TRUE);
        // Both references are given back before returning, so no link object is left when the
        // caller ends COM.
        persist->Release();
    }
    link->Release();
    return result;
}

TEST_F(ShellLinkOnADrive, TheLinkRecordsTheRemovableVolume)
{
    std::filesystem::path image = machine.layout().disks() / "stick.img";
    // The label and the serial number are set here so that they can be recognized in the link:
    // 1234ABCD comes back from lnkinfo as 0x1234abcd.
    write_fat_partition_image(image, "-n KORVSTICK -i 1234ABCD");
    std::string root = plug(image, true);
    // The target exists before the link is saved, and its seven characters are the "7 bytes"
    // expected at the end.
    ASSERT_TRUE(write_file(root + "Korvana.exe", "program"));
    // S_OK means this call was the thread's first; an already initialized thread would give
    // S_FALSE and fail here.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    std::u16string link_file = {static_cast<char16_t>(root[0]), u':', u'\\'};
    link_file += u"Mount.lnk";
    EXPECT_EQ(save_link(root + "Korvana.exe", "/loadremovable dyndtc.qvd", link_file), S_OK);
    CoUninitialize();
    // Unplugged first, so that the link is read from the image itself and not through the machine.
    unplug();

    std::filesystem::path volume = extract_partition(image);
    std::filesystem::path copied = machine.layout().root / "Mount.lnk";
    Command copy = run("mcopy -n -i " + volume.string() + " ::Mount.lnk " + copied.string());
    ASSERT_EQ(copy.exit_code, 0) << copy.output;
    // A field lnkinfo did not print reads as an empty string through operator[], so it shows up as
    // a failed comparison.
    auto fields = lnkinfo_fields(copied);
    EXPECT_EQ(fields["Local path"], root + "Korvana.exe");
    EXPECT_EQ(fields["Command line arguments"], "/loadremovable dyndtc.qvd");
    EXPECT_EQ(fields["Description"], "Korvana");
    EXPECT_EQ(fields["Drive type"], "Removable (2)");
    EXPECT_EQ(fields["Drive serial number"], "0x1234abcd");
    EXPECT_EQ(fields["Volume label"], "KORVSTICK");
    EXPECT_EQ(fields["File size"], "7 bytes");
}

} // namespace
} // namespace machine::testing
