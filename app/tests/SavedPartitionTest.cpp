// A saved partition that is not mounted, on a plugged stick: the Mount dialog lists it by the
// root of the drive that hosts it, and its Property dialog calls it kiveled with no location
// and no algorithm.
#include "DialogsFixture.h"

#include "app/DlgDrvProperty.h"
#include "app/DlgMountVol.h"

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

} // namespace
} // namespace app::testing
