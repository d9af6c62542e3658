// A saved partition that is not mounted, on a plugged stick: the Mount dialog lists it by the
// root of the drive that hosts it and mounts it by that root, and its Property dialog calls it
// kiveled with no location and no algorithm.
#include "DialogsFixture.h"

#include "app/DlgDrvProperty.h"
#include "app/DlgMountVol.h"

#include <cstdlib>

namespace app::testing {
namespace {

class SavedPartition : public DialogsOnAMachine {};

TEST_F(SavedPartition, IsListedByItsHostRootAndItsPropertiesSayKiveled)
{
    std::string root = plug(make_stick("stick.img", 0x1234ABCD, {}), true);
    CString device = client.DriveRootToDevicePath(root.c_str());
    ASSERT_EQ(device.Left(8), CString("\\Device\\"));
    ASSERT_TRUE(store.Add(device, NULL, 0));

    std::vector<std::string> texts, sizes;
    person_does({[&](HWND d) {
                     texts = list_column(d, IDC_MOUNT_VOLUME_LIST, 0);
                     sizes = list_column(d, IDC_MOUNT_VOLUME_LIST, 2);
                 },
                 click(IDCANCEL)});
    CDlgMountVol mount(client, store);
    mount.DoModal();
    EXPECT_EQ(texts, std::vector<std::string>{root});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NE(sizes[0].find("MB"), std::string::npos) << sizes[0];

    std::string kiveled, location = "unread", cipher = "unread";
    person_does({[&](HWND d) {
                     kiveled = item_text(d, IDC_PROPERTY_KIVELED);
                     location = item_text(d, IDC_PROPERTY_LOCATION);
                     cipher = item_text(d, IDC_PROPERTY_CIPHER);
                 },
                 click(IDOK)});
    ShowDriveProperty(root.c_str(), client, store);
    EXPECT_EQ(kiveled, program_string(IDS_YES));
    EXPECT_EQ(location, "");
    EXPECT_EQ(cipher, "");
    EXPECT_FALSE(person_ran_out());
    unplug_all();
}

// The stick's partition holds a whole volume, written over its file system.
TEST_F(SavedPartition, MountsFromItsRowByTheHostRoot)
{
    std::filesystem::path image = make_stick("vault.img", 0x0BADCAFE, {});
    std::filesystem::path volume = machine.layout().root / "partition-volume";
    std::string make = std::string(MAKE_VOLUME_PROGRAM) + " '" + volume.string() + "' 1 'correct horse' 4096";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    std::string place = "dd if='" + volume.string() + "' of='" + image.string() +
                        "' bs=512 conv=notrunc status=none seek=" +
                        std::to_string(machine::testing::partition_first_sector);
    ASSERT_EQ(std::system(place.c_str()), 0) << place;
    std::string root = plug(image, true);
    CString device = client.DriveRootToDevicePath(root.c_str());
    ASSERT_TRUE(store.Add(device, NULL, 0));

    // The Mount dialog gets no focus back from the prompt, so its close is posted beforehand.
    HWND mount_window = nullptr;
    person_does({[&](HWND d) {
                     mount_window = d;
                     LVITEMA item{};
                     item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
                     SendMessageA(GetDlgItem(d, IDC_MOUNT_VOLUME_LIST), LVM_SETITEMSTATE, 0,
                                  reinterpret_cast<LPARAM>(&item));
                     PostMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
                 },
                 type(IDC_TYPED_PASSWORD, "correct horse"),
                 [&](HWND d) {
                     PostMessageA(mount_window, WM_COMMAND, IDCANCEL, 0);
                     SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
                 }});
    CDlgMountVol mount(client, store);
    mount.DoModal();
    std::vector<std::string> texts;
    for (const auto &message : shown())
        texts.push_back(message.text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Kiveled volume has been mounted successfully.\n\nKiveled Volume: " + root +
                            "\nMounted Drive: Z:\\");
    EXPECT_EQ(client.FindVolumeDrive(device), 'Z' - 'A');
    EXPECT_TRUE(client.Unmount("Z:\\", 1));
    unplug_all();
}

} // namespace
} // namespace app::testing
