// The right pane's commands: the context menus' greying by view and row, Save and Delete
// Volume Information with their messages, Unregister and the Delete key of view 3, each acting
// on the row chosen.
#include "DialogPerson.h"
#include "PaneFixture.h"

namespace app::testing {
namespace {

// A context menu's resource id and whether each of its three items is grey, in menu order.
struct Greying {
    UINT menu;
    std::vector<bool> grayed;
};

class PaneCommands : public Panes {
protected:
    // Asks the pane for the menu of one row without opening it. ContextMenuFor fills the three
    // flags, and any value other than 0 counts as grey.
    Greying greying_of(int item)
    {
        UINT grayed[3];
        UINT menu = right->ContextMenuFor(item, grayed);
        return {menu, {grayed[0] != 0, grayed[1] != 0, grayed[2] != 0}};
    }
};

TEST_F(PaneCommands, TheContextMenusGreyTheirItemsByViewAndRow)
{
    std::string stick = plug_removable_disk();
    std::string mounted_saved = make_container("ms.qvd", 1, pane_password, 64);
    std::string unmounted_saved = make_container("us.qvd", 1, pane_password, 64);
    std::string hit = make_container("hit.qvd", 1, pane_password, 64);
    std::string mounted_hit = make_container("mh.qvd", 1, pane_password, 64);
    // The four containers cover each pairing of saved and mounted: ms.qvd is both, us.qvd only
    // saved, mh.qvd only mounted and hit.qvd neither.
    ASSERT_TRUE(store.Add(mounted_saved.c_str(), NULL, 0));
    ASSERT_TRUE(store.Add(unmounted_saved.c_str(), NULL, 0));
    ASSERT_TRUE(client.Mount(mounted_saved.c_str(), "F:\\", pane_password));
    ASSERT_TRUE(client.Mount(mounted_hit.c_str(), "H:\\", pane_password));
    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    RegisteredDriveList::Add("Present", serial);
    // One more than the serial number of C:, so this entry does not lead to C: as "Present" does.
    RegisteredDriveList::Add("Absent", serial + 1);

    right->ShowOverview();
    // Rows are found by their text, so the drive names are asked for after mounting, as the pane
    // will show them.
    std::string f_name = CDlgRight::GetShellDriveName("F:\\").GetString();
    std::string h_name = CDlgRight::GetShellDriveName("H:\\").GetString();
    std::string stick_name = CDlgRight::GetShellDriveName(stick.c_str()).GetString();
    struct Case {
        std::string what;
        int row;
        Greying expected;
    };
    // A failed ASSERT leaves only this lambda, so the rest of that list is skipped but the test
    // goes on with the next view.
    auto check = [&](const std::vector<Case> &cases) {
        for (const Case &c : cases) {
            ASSERT_GE(c.row, 0) << c.what;
            Greying got = greying_of(c.row);
            EXPECT_EQ(got.menu, c.expected.menu) << c.what;
            EXPECT_EQ(got.grayed, c.expected.grayed) << c.what;
        }
    };
    // Rows 0 and 1 are the heading and the separator. They get the save menu with its first two
    // items grey, while a real drive without a volume has nothing grey.
    check({
        {"heading", 0, {IDR_MENU_SAVE_VOLUME, {true, true, false}}},
        {"separator", 1, {IDR_MENU_SAVE_VOLUME, {true, true, false}}},
        {"a drive with no volume", row_of(stick_name), {IDR_MENU_SAVE_VOLUME, {false, false, false}}},
        {"a saved container", row_of(unmounted_saved), {IDR_MENU_DELETE_VOLUME, {false, false, true}}},
    });
    right->ShowMountedDrives();
    // Only the second item depends on the store here: it is grey for F:, whose container is
    // already saved, and free for H:.
    check({
        {"a drive whose volume is saved", row_of(f_name), {IDR_MENU_SAVE_VOLUME, {false, true, false}}},
        {"a drive whose volume is not saved", row_of(h_name), {IDR_MENU_SAVE_VOLUME, {false, false, false}}},
    });

    right->ShowRegisteredDrives();
    EXPECT_EQ(greying_of(row_of("Present")).grayed, (std::vector<bool>{false, false, false}));
    // Only the second item goes grey when the registered drive is absent; the entry can still be
    // unregistered.
    EXPECT_EQ(greying_of(row_of("Absent")).grayed, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(greying_of(row_of("Absent")).menu, static_cast<UINT>(IDR_MENU_UNREGISTER));

    // The paths are put in by hand in place of a search, before the view that lists them is drawn.
    right->SearchResultPaths.Add(hit.c_str());
    right->SearchResultPaths.Add(mounted_hit.c_str());
    right->ShowSearchResults();
    EXPECT_EQ(greying_of(row_of(hit)).grayed, (std::vector<bool>{false, false, true}));
    // The mounted hit has the first item grey and the third free, the reverse of the unmounted
    // one.
    EXPECT_EQ(greying_of(row_of(mounted_hit)).grayed, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(greying_of(row_of(hit)).menu, static_cast<UINT>(IDR_MENU_SEARCH_RESULT));
    EXPECT_TRUE(client.Unmount("F:\\", 0));
    EXPECT_TRUE(client.Unmount("H:\\", 0));
}

TEST_F(PaneCommands, SaveVolumeInformationByViewWithItsMessages)
{
    std::string path = make_container("m.qvd", 1, pane_password, 64);
    ASSERT_TRUE(client.Mount(path.c_str(), "F:\\", pane_password));
    right->ShowMountedDrives();
    // Called with no row chosen yet, which accounts for the first of the four messages below.
    right->OnSaveVolumeInfo();
    select_row(row_of(CDlgRight::GetShellDriveName("F:\\").GetString()));
    right->OnSaveVolumeInfo();
    EXPECT_TRUE(store.Contains(path.c_str()));
    // The row is looked up and chosen again before the second save, which must report that the
    // information exists already.
    select_row(row_of(CDlgRight::GetShellDriveName("F:\\").GetString()));
    right->OnSaveVolumeInfo();
    right->ShowVolumeList();
    // Row 2 is the first volume, after heading and separator. It is a saved volume in a view that
    // does not list mounted drives, so the command asks for a mounted drive.
    select_row(2);
    right->OnSaveVolumeInfo();
    EXPECT_EQ(shown_texts(), (std::vector<std::string>{text_of(IDS_SELECT_MOUNTED_DRIVE),
                                                       text_of(IDS_VOLUME_INFO_SAVED), text_of(IDS_VOLUME_INFO_EXISTS),
                                                       text_of(IDS_SELECT_MOUNTED_DRIVE)}));
    EXPECT_TRUE(client.Unmount("F:\\", 0));

    win32::ui::MessageSink::instance().clear();
    std::string hit = make_container("hit.qvd", 1, pane_password, 64);
    right->SearchResultPaths.Add(hit.c_str());
    right->ShowSearchResults();
    select_row(row_of(hit));
    right->OnSaveVolumeInfo();
    EXPECT_TRUE(store.Contains(hit.c_str()));
    // The row is not chosen again here, so the selection has to last through the first save.
    right->OnSaveVolumeInfo();
    EXPECT_EQ(shown_texts(), (std::vector<std::string>{text_of(IDS_VOLUME_INFO_SAVED), text_of(IDS_VOLUME_INFO_EXISTS)}));
}

// The two paths compact to the same text; each row's command acts on its own path.
TEST_F(PaneCommands, DeleteActsOnTheRowChosenWhenTwoPathsCompactAlike)
{
    // The paths differ only in one middle folder, which is the part lost when they are shortened
    // for display.
    std::string one = make_container("a/very/deep/folder/one/Data/x.qvd", 1, pane_password, 64);
    std::string two = make_container("a/very/deep/folder/two/Data/x.qvd", 1, pane_password, 64);
    ASSERT_TRUE(store.Add(one.c_str(), NULL, 0));
    ASSERT_TRUE(store.Add(two.c_str(), NULL, 0));
    right->ShowVolumeList();
    auto shown = rows();
    // Heading, separator and the two volumes. The next check proves that the texts really are
    // alike; otherwise the test would show nothing.
    ASSERT_EQ(shown.size(), 4u);
    ASSERT_EQ(shown[2].text, shown[3].text);
    // The row's record keeps the full path, and this is what tells the two rows apart.
    EXPECT_EQ(right->List().RowRecord(3)->path, CString(two.c_str()));

    select_row(3);
    EXPECT_EQ(right->SelectedVolumePath(), CString(two.c_str()));
    right->OnDeleteVolumeInfo();
    EXPECT_TRUE(store.Contains(one.c_str()));
    EXPECT_FALSE(store.Contains(two.c_str()));
    EXPECT_EQ(rows().size(), 3u);
    // Deleting saved information asks nothing and reports nothing.
    EXPECT_TRUE(shown_texts().empty());

    // A heading, and a drive row with no mounted volume, have nothing to delete.
    right->ShowOverview();
    select_row(0);
    right->OnDeleteVolumeInfo();
    EXPECT_EQ(shown_texts(), (std::vector<std::string>{text_of(IDS_SELECT_SAVED_VOLUME)}));
    EXPECT_TRUE(store.Contains(one.c_str()));
}

TEST_F(PaneCommands, UnregisterAsksActsOnTheRowAndOffersToPermitAllWhenTheListEmpties)
{
    RegisteredDriveList::Add("First", 1u);
    RegisteredDriveList::Add("Second", 2u);
    RegisteredDriveList::SetPermitOnlyRegistered(1);
    right->ShowRegisteredDrives();

    // Headings and separators carry no index: nothing is asked or removed.
    select_row(1);
    right->UnregisterSelectedDrive();
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_EQ(RegisteredDriveList::GetCount(), 2);

    // The first attempt is answered No and has to leave "Second" in place, which the second row_of
    // relies on; the Yes then removes it.
    answer_with({IDNO, IDYES});
    select_row(row_of("Second"));
    right->UnregisterSelectedDrive();
    select_row(row_of("Second"));
    right->UnregisterSelectedDrive();
    ASSERT_EQ(RegisteredDriveList::GetCount(), 1);
    CString name;
    RegisteredDriveList::GetAt(0, NULL, &name);
    EXPECT_EQ(name, CString("First"));

    // Yes removes the last drive and so brings up the offer to permit all; No declines that offer,
    // so the restriction stays on with an empty list.
    answer_with({IDYES, IDNO});
    select_row(row_of("First"));
    right->UnregisterSelectedDrive();
    EXPECT_EQ(RegisteredDriveList::GetCount(), 0);
    EXPECT_TRUE(RegisteredDriveList::IsPermitOnlyRegistered());
    // Three confirmations but one offer: removing "Second" raised none, because "First" was still
    // registered.
    EXPECT_EQ(shown_texts(), (std::vector<std::string>{text_of(IDS_CONFIRM_UNREGISTER), text_of(IDS_CONFIRM_UNREGISTER),
                                                       text_of(IDS_CONFIRM_UNREGISTER), text_of(IDS_CONFIRM_PERMIT_ALL)}));
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(PaneCommands, TheDeleteKeyUnregistersOnlyInViewThreeWithTheListFocused)
{
    RegisteredDriveList::Add("First", 1u);
    // Hands the key straight to PreTranslateMessage, the point at which MFC lets a window see a
    // message before it is dispatched. The message always names the list, so the focus and the
    // view are what differ between the presses.
    auto press_delete = [&] {
        MSG key{};
        key.hwnd = right->List().GetSafeHwnd();
        key.message = WM_KEYDOWN;
        key.wParam = VK_DELETE;
        right->PreTranslateMessage(&key);
    };
    // Only the last press should use this answer. Had an earlier one asked, a drive would have
    // gone and the count of 1 would fail.
    answer_with({IDYES});
    right->ShowRegisteredDrives();
    select_row(row_of("First"));
    // A row is chosen and the view is the right one, so the focus alone keeps the key from acting.
    left->Tree().SetFocus();
    press_delete();
    EXPECT_EQ(RegisteredDriveList::GetCount(), 1) << "the tree had the focus";
    // The four other views get the focus and a chosen row, which leaves the view as the only
    // reason for nothing to happen.
    for (auto show : {&CDlgRight::ShowOverview, &CDlgRight::ShowMountedDrives, &CDlgRight::ShowVolumeList,
                      &CDlgRight::ShowSearchResults}) {
        (right.get()->*show)();
        select_row(0);
        right->List().SetFocus();
        press_delete();
    }
    EXPECT_EQ(RegisteredDriveList::GetCount(), 1);
    EXPECT_TRUE(shown_texts().empty());

    right->ShowRegisteredDrives();
    select_row(row_of("First"));
    right->List().SetFocus();
    press_delete();
    EXPECT_EQ(RegisteredDriveList::GetCount(), 0);
}

TEST_F(PaneCommands, PropertyOpensOnTheDriveEachRowLeadsTo)
{
    std::string stick = plug_removable_disk();
    std::string saved = make_container("p.qvd", 1, pane_password, 64);
    std::string hit = make_container("ph.qvd", 1, pane_password, 64);
    std::string mounted_hit = make_container("pm.qvd", 1, pane_password, 64);
    ASSERT_TRUE(store.Add(saved.c_str(), NULL, 0));
    ASSERT_TRUE(client.Mount(mounted_hit.c_str(), "H:\\", pane_password));
    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformationA("C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    RegisteredDriveList::Add("Present", serial);
    RegisteredDriveList::Add("Absent", serial + 1);
    std::string stick_name = CDlgRight::GetShellDriveName(stick.c_str()).GetString();

    struct Case {
        BOOL (CDlgRight::*show)();
        std::string row;
        std::string drive;
    };
    // A saved container that is not mounted leads to the drive its file lies on, C:, while an
    // unmounted search hit leads nowhere and a mounted one to its own drive. The mounted hit must
    // stay last, because the dialog opened below uses the row it leaves selected.
    const Case cases[] = {
        {&CDlgRight::ShowOverview, "Drive & Mounted Drive List", ""},
        {&CDlgRight::ShowOverview, stick_name, stick},
        {&CDlgRight::ShowOverview, saved, "C:\\"},
        {&CDlgRight::ShowRegisteredDrives, "Present", "C:\\"},
        {&CDlgRight::ShowRegisteredDrives, "Absent", ""},
        {&CDlgRight::ShowSearchResults, hit, ""},
        {&CDlgRight::ShowSearchResults, mounted_hit, "H:\\"},
    };
    // Filled before the loop, since the search view is drawn from these paths inside it.
    right->SearchResultPaths.Add(hit.c_str());
    right->SearchResultPaths.Add(mounted_hit.c_str());
    for (const Case &c : cases) {
        (right.get()->*c.show)();
        select_row(row_of(c.row));
        EXPECT_EQ(std::string(right->PropertyDriveOfSelection().GetString()), c.drive) << c.row;
    }

    // The dialog itself, for the mounted search hit, closed by the person.
    std::string template_seen;
    // The steps are started first because OnProperty does not return until the dialog is closed.
    // The title is read while the window exists, and the OK click then ends it.
    Person::instance().start({[&](HWND dialog) {
                                  char title[128] = "";
                                  GetWindowTextA(dialog, title, sizeof title);
                                  template_seen = title;
                              },
                              click(IDOK)});
    right->OnProperty();
    Person::instance().stop();
    EXPECT_FALSE(template_seen.empty()) << "the property dialog opened";
    EXPECT_TRUE(client.Unmount("H:\\", 0));
}

} // namespace
} // namespace app::testing
