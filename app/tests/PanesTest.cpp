// The panes' views: the tree and what it shows, each view's rows and columns on a machine with
// real drives and mounted volumes, the column state from the profile, and the rows' records.
#include "PaneFixture.h"

#include "app/PaneColumnState.h"
#include "win32/user32/KeyState.h"

#include <algorithm>

namespace app::testing {
namespace {

// Works the tree and the list through their own calls, then compares what the controls hold with
// what the machine, the store and the profile were given. A test first prepares disks, containers,
// store entries or mounts, then shows a view and takes a snapshot with rows(), which has to be
// taken again after each change of view. In the views checked row by row, a heading and a
// separator come first, so the first drive or volume stands at index 2. Tests that mount a volume
// unmount it again before they end.
const std::vector<std::string> five_columns = {"Drive", "Type", "Size", "Mount Status", "Encryption Algorithm"};
// The text a separator row holds in its first column, compared exactly to prove the row's place.
constexpr const char *separator = "Dummy:blue fading line";

// The tree is walked by child and sibling, so the order of the items is checked along with their
// names: two lists under Drive List, then Registered Drive List and Search beside it.
TEST_F(Panes, TheTreeHoldsTheViewsUnderTheRootAndRefusesTheRootAndFolding)
{
    CTreeCtrl &tree = left->Tree();
    HTREEITEM root = tree.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(tree.GetItemText(root), CString("Korvana"));
    HTREEITEM drives = tree.GetChildItem(root);
    EXPECT_EQ(tree.GetItemText(drives), CString("Drive List"));
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(drives)), CString("Mounted Drive List"));
    EXPECT_EQ(tree.GetItemText(tree.GetNextSiblingItem(tree.GetChildItem(drives))), CString("Kiveled Volume List"));
    HTREEITEM registered = tree.GetNextSiblingItem(drives);
    EXPECT_EQ(tree.GetItemText(registered), CString("Registered Drive List"));
    EXPECT_EQ(tree.GetItemText(tree.GetNextSiblingItem(registered)), CString("Search"));
    // Nothing has been selected by the test yet, so this is the choice the pane makes while it is
    // being created.
    EXPECT_EQ(tree.GetSelectedItem(), drives);
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(tree.GetItemState(drives, TVIS_EXPANDED) & TVIS_EXPANDED);

    // Choosing the root changes neither the selection nor the view.
    left->SelectRegisteredList();
    EXPECT_EQ(right->RightPaneView, static_cast<UINT>(VIEW_REGISTERED));
    // Registered Drive List was chosen first because it is not the initial item: a refusal that
    // fell back to Drive List would be caught here.
    tree.SelectItem(root);
    EXPECT_EQ(tree.GetSelectedItem(), registered);
    EXPECT_EQ(right->RightPaneView, static_cast<UINT>(VIEW_REGISTERED));

    // Nothing folds or unfolds once the tree is built.
    tree.Expand(drives, TVE_COLLAPSE);
    // The root is expanded, so a toggle asks for folding just as the collapse above does.
    tree.Expand(root, TVE_TOGGLE);
    EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(tree.GetItemState(drives, TVIS_EXPANDED) & TVIS_EXPANDED);
}

// At namespace scope because a window procedure cannot capture a test's locals. 0 means no command
// has arrived since press last cleared it.
UINT frame_command = 0;
LRESULT CALLBACK recording_frame(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the command id; the high word tells an accelerator from a menu and
    // must be masked off before comparing with ID_MOUNT.
    if (message == WM_COMMAND)
        frame_command = LOWORD(wParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// The frame's accelerators work from either pane: Ctrl+M runs the frame's Mount.
TEST_F(Panes, CtrlMInEitherPaneRunsTheFramesMount)
{
    ACCEL mount{FVIRTKEY | FCONTROL, 'M', ID_MOUNT};
    HACCEL table = CreateAcceleratorTableA(&mount, 1);
    ASSERT_NE(table, nullptr);
    // Puts the recorder in front of the holder, which plays the frame here; the old procedure is
    // kept so it can be put back at the end.
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(holder, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recording_frame)));
    left->SetFrameAccelerators(holder, table);
    right->SetFrameAccelerators(holder, table);
    // The message for M does not say whether Ctrl is held. Accelerators take that from the key
    // state, so the state is changed here by a Ctrl key message of its own.
    auto control_key = [](UINT message) {
        MSG key{};
        key.message = message;
        key.wParam = VK_CONTROL;
        win32::ui::follow_taken_key(key);
    };
    // Sends one M key through a pane's PreTranslateMessage, as a message loop would before
    // dispatching, and returns whether the pane took it. The command id is left in frame_command.
    auto press = [&](CWnd &pane, HWND target, bool control) {
        frame_command = 0;
        if (control)
            control_key(WM_KEYDOWN);
        MSG key{};
        key.hwnd = target;
        key.message = WM_KEYDOWN;
        key.wParam = 'M';
        BOOL taken = pane.PreTranslateMessage(&key);
        // Without the release, Ctrl would still count as held in the later press of M alone.
        if (control)
            control_key(WM_KEYUP);
        MSG pending;
        // Empties the queue, so a command that was posted rather than sent has also reached the
        // holder before frame_command is read.
        while (PeekMessageA(&pending, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&pending);
        return taken;
    };
    EXPECT_TRUE(press(*left, left->Tree().GetSafeHwnd(), true));
    EXPECT_EQ(frame_command, static_cast<UINT>(ID_MOUNT));
    EXPECT_TRUE(press(*right, right->List().GetSafeHwnd(), true));
    EXPECT_EQ(frame_command, static_cast<UINT>(ID_MOUNT));
    // The return value is left unchecked, since only the absence of a frame command matters here.
    press(*left, left->Tree().GetSafeHwnd(), false);
    EXPECT_EQ(frame_command, 0u) << "M alone is the tree's";
    SetWindowLongPtrA(holder, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    DestroyAcceleratorTable(table);
}

TEST_F(Panes, EachTreeItemShowsItsViewAndReselectingDoesNotRebuild)
{
    // A selecting method of the left pane with the view number and the heading text it must bring
    // up on the right.
    struct Case {
        void (CDlgLeft::*select)();
        UINT view;
        std::string heading;
    };
    // Drive List is selected from the start, so it comes last: as the first case it would change
    // nothing, and at the end it leaves the right item selected for the marker check below.
    const Case cases[] = {
        {&CDlgLeft::SelectMountedList, VIEW_MOUNTED, "Mounted Drive List"},
        {&CDlgLeft::SelectVolumeList, VIEW_VOLUMES, "Kiveled Volume List"},
        {&CDlgLeft::SelectRegisteredList, VIEW_REGISTERED, "Registered Drive List"},
        {&CDlgLeft::SelectSearch, VIEW_SEARCH, "Search Result for Unsaved Kiveled Files"},
        {&CDlgLeft::SelectDriveList, VIEW_OVERVIEW, "Drive & Mounted Drive List"},
    };
    for (const Case &c : cases) {
        (left.get()->*c.select)();
        EXPECT_EQ(right->RightPaneView, c.view) << c.heading;
        // Stops the test here, because indexing row 0 of an empty vector is undefined.
        ASSERT_FALSE(rows().empty());
        EXPECT_EQ(rows()[0].text, c.heading);
        EXPECT_EQ(rows()[0].kind, ROW_HEADING);
    }
    // The tree sends no change for the item already selected: a marker row stays.
    PaneRow marker;
    marker.text = "marker";
    // Added after the last row, so rows().back() reads it. Refilling the view would remove it.
    right->List().InsertPaneRow(right->List().GetItemCount(), marker);
    left->SelectDriveList();
    EXPECT_EQ(rows().back().text, "marker");
}

// A mounted container is a fixed drive of the machine: view 0 lists it among the saved
// volumes only, view 1 among the drives.
TEST_F(Panes, TheOverviewListsRemovableDrivesAndSavedVolumesButNotTheInternalDisks)
{
    plug_floppy();
    std::string stick = plug_removable_disk();
    ASSERT_FALSE(stick.empty());
    // Long enough to be shortened when shown, while near.qvd is short enough to appear whole.
    std::string deep = make_container("a/rather/long/folder/name/for/one.qvd", 1, pane_password, 64);
    std::string near = make_container("near.qvd", 2, pane_password, 128);
    // No file is made for this path. The store still accepts it, and the overview has to leave it
    // out.
    std::string gone = "C:\\gone.qvd";
    ASSERT_TRUE(store.Add(deep.c_str(), NULL, 0));
    ASSERT_TRUE(store.Add(near.c_str(), NULL, 0));
    ASSERT_TRUE(store.Add(gone.c_str(), NULL, 0));
    ASSERT_TRUE(client.Mount(deep.c_str(), "F:\\", pane_password));

    right->ShowOverview();
    EXPECT_EQ(headers(), five_columns);
    auto shown = rows();
    std::vector<std::string> texts;
    for (const ShownRow &row : shown)
        texts.push_back(row.text);
    std::string stick_name = CDlgRight::GetShellDriveName(stick.c_str()).GetString();
    std::string a_name = CDlgRight::GetShellDriveName("A:\\").GetString();
    ASSERT_FALSE(stick_name.empty());
    ASSERT_EQ(a_name, "Removable Disk (A:)");
    // The stored path has 40 characters and is shown in 29: the start and the file name stay, and
    // the middle becomes dots.
    std::string deep_shown = "C:\\a\\rather\\long\\f...\\one.qvd";
    // Drives stand at 2 and 3, two blank rows part the lists at 4 and 5, and volumes stand at 8
    // and 9; the checks below use these indexes.
    const std::vector<std::string> expected = {"Drive & Mounted Drive List", separator, a_name, stick_name, "", "",
                                               "Kiveled Volume List", separator, deep_shown, near};
    EXPECT_EQ(texts, expected) << "no C:, no mounted F:, no missing container";

    EXPECT_EQ(shown[2].type, "3.5 Inch Floppy Disk");
    EXPECT_EQ(shown[3].type, "Removable");
    EXPECT_EQ(shown[8].status, "--->F:\\");
    EXPECT_EQ(shown[8].type, "Kiveled");
    EXPECT_EQ(shown[8].cipher, "Rijndael (AES)");
    // A mounted volume's size is the driver's figure plus 512 bytes. The unmounted one at row 9
    // shows the size of its file instead.
    EXPECT_EQ(shown[8].size, std::string(FormatSizeText(client.GetMountedVolumeSize("F:\\") + 512).GetString()));
    EXPECT_EQ(shown[9].status, "");
    EXPECT_EQ(shown[9].size, std::string(FormatSizeText(std::filesystem::file_size(machine.c_drive("near.qvd"))).GetString()));
    // The blank rows 4 and 5 are of the heading kind too, just with empty text.
    for (size_t i : {0u, 4u, 5u, 6u})
        EXPECT_EQ(shown[i].kind, ROW_HEADING) << i;
    for (size_t i : {1u, 7u})
        EXPECT_EQ(shown[i].kind, ROW_SEPARATOR) << i;
    // The saved volume's record keeps its whole stored path, not the text shown.
    const PaneRow *saved = right->List().RowRecord(8);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->path, CString(deep.c_str()));
    EXPECT_EQ(saved->subject, ROW_SAVED);

    // View 1 has the mounted drive, its volume compacted as in the lists, and floppy A: typed
    // as the system types it.
    right->ShowMountedDrives();
    shown = rows();
    // Heading, separator and F: only; C:, the stick and the floppy are not mounted volumes and get
    // no row.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].text, "Local Disk (F:)");
    EXPECT_EQ(shown[2].status, "<---" + deep_shown);
    EXPECT_EQ(shown[2].cipher, "Rijndael (AES)");
    // Here the drive's own size is shown, without the 512 bytes added in the overview.
    EXPECT_EQ(shown[2].size, std::string(FormatSizeText(client.GetDriveSize("F:\\")).GetString()));
    EXPECT_TRUE(client.Unmount("F:\\", 0));
}

TEST_F(Panes, TheMountedAndRegisteredViewsAndTheColumnsComingBack)
{
    std::string path = make_container("v.qvd", 3, pane_password, 64);
    ASSERT_TRUE(client.Mount(path.c_str(), "G:\\", pane_password));
    // Above 2147483647 on purpose: handled as a signed 32-bit number, this serial would show as
    // -1294967296.
    RegisteredDriveList::Add("Stick One", 3000000000u);
    RegisteredDriveList::Add("Stick Two", 17u);

    right->ShowMountedDrives();
    auto shown = rows();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Mounted Drive List");
    EXPECT_EQ(shown[2].text, std::string(CDlgRight::GetShellDriveName("G:\\").GetString()));
    EXPECT_EQ(shown[2].status, "<---C:\\v.qvd");

    right->ShowRegisteredDrives();
    EXPECT_EQ(headers(), (std::vector<std::string>{"Removable Drive", "Serial No."}));
    shown = rows();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2].text, "Stick One");
    EXPECT_EQ(shown[2].type, "3000000000");
    EXPECT_EQ(shown[3].type, "17");
    // The record counts registered drives from 0 and ignores the two rows on top, so row 3 holds
    // index 1.
    EXPECT_EQ(right->List().RowRecord(3)->index, 1);

    for (auto show : {&CDlgRight::ShowVolumeList, &CDlgRight::ShowSearchResults}) {
        // Goes back to the two-column view on every turn; otherwise the second view would find the
        // five columns already in place and prove nothing.
        right->ShowRegisteredDrives();
        (right.get()->*show)();
        EXPECT_EQ(headers(), five_columns);
    }
    EXPECT_TRUE(client.Unmount("G:\\", 0));
}

TEST_F(Panes, TheSearchViewSkipsSavedAndRepeatedPathsAndShortensItsSizes)
{
    std::string saved = make_container("s.qvd", 1, pane_password, 64);
    std::string found = make_container("f.qvd", 1, pane_password, 25000);
    ASSERT_TRUE(store.Add(saved.c_str(), NULL, 0));
    // Three paths go in: one already saved and one given twice. A single result row must remain,
    // at index 2.
    for (const std::string &path : {saved, found, found})
        right->SearchResultPaths.Add(path.c_str());
    right->ShowSearchResults();
    auto shown = rows();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].text, found);
    EXPECT_EQ(shown[2].type, "Kiveled");
    // The expected text drops the decimals and the space before the unit: if the full text were
    // 12.21 MB, Left gives 12 and Right gives MB, so 12MB.
    CString full = FormatSizeText(25000 * 512);
    ASSERT_GE(full.Find('.'), 0) << "the size needs decimals for this case";
    EXPECT_EQ(shown[2].size, std::string((full.Left(full.Find('.')) + full.Right(2)).GetString()));
}

// The block is u32 count, i32 sort, then per column: u8 hidden, u32 width, u32 position.
std::vector<BYTE> column_block(const std::vector<PaneColumnStateEntry> &columns, LONG sort)
{
    PaneColumnStateHeader header{static_cast<DWORD>(columns.size()), sort};
    // The structs are copied byte for byte, so they must have no padding for the block to match
    // the layout above.
    std::vector<BYTE> block(reinterpret_cast<BYTE *>(&header), reinterpret_cast<BYTE *>(&header) + sizeof header);
    for (const PaneColumnStateEntry &entry : columns)
        block.insert(block.end(), reinterpret_cast<const BYTE *>(&entry),
                     reinterpret_cast<const BYTE *>(&entry) + sizeof entry);
    return block;
}

TEST_F(Panes, TheProfilesColumnBlockIsRestoredOnlyWhenItFits)
{
    // Each entry is hidden, width, position. Columns 1 and 2 trade places and column 2 is hidden,
    // so position, width and visibility can each be seen to come back.
    std::vector<PaneColumnStateEntry> columns = {{0, 150, 0}, {0, 80, 2}, {1, 70, 1}, {0, 111, 3}, {0, 90, 4}};
    std::vector<BYTE> block = column_block(columns, -2);
    // Five entries of 1 + 4 + 4 bytes and an 8-byte header make 53; padded entries of 12 bytes
    // would make 68.
    ASSERT_EQ(block.size(), 9u * 5 + 8);
    ASSERT_TRUE(app->WriteProfileBinary("Settings", "Overview", block.data(), static_cast<UINT>(block.size())));
    right->ShowOverview();
    CECListCtrlEx &list = right->List();
    EXPECT_EQ(list.GetColumnWidth(0), 150);
    EXPECT_EQ(list.GetColumnWidth(3), 111);
    EXPECT_FALSE(list.IsColumnVisible(2));
    // The stored sort was -2: the minus means descending, and 2 counted from one is column 1.
    EXPECT_EQ(list.GetSortColumn(), 1);
    EXPECT_FALSE(list.IsSortAscending());
    int order[5] = {};
    list.GetColumnOrderArray(order, 5);
    // The order array lists column numbers by position: position 1 holds column 2 and position 2
    // holds column 1.
    EXPECT_EQ(std::vector<int>(order, order + 5), (std::vector<int>{0, 2, 1, 3, 4}));

    // A block one byte short, or made for another count of columns, changes nothing.
    std::vector<BYTE> short_block(block.begin(), block.end() - 1);
    // Well formed at 8 + 4 * 9 = 44 bytes, so only its count of columns can give it away. Its
    // widths of 10 would show if it were accepted.
    std::vector<BYTE> four = column_block({{0, 10, 0}, {0, 10, 1}, {0, 10, 2}, {0, 10, 3}}, 0);
    for (const auto &bad : {short_block, four}) {
        // The const_cast is needed because WriteProfileBinary takes a pointer to non-const bytes.
        ASSERT_TRUE(app->WriteProfileBinary("Settings", "Overview", const_cast<BYTE *>(bad.data()),
                                            static_cast<UINT>(bad.size())));
        // Sets the columns up afresh with the bad block in the profile. Width 177 and a visible
        // column 2 are the defaults; 150 or a hidden column would mean the earlier layout had
        // stayed.
        right->InsertColumns();
        right->ShowVolumeList();
        EXPECT_EQ(list.GetColumnWidth(0), 177);
        EXPECT_TRUE(list.IsColumnVisible(2));
    }
}

TEST_F(Panes, RowRecordsGoWithTheirRows)
{
    for (int i = 0; i < 3; ++i) {
        std::string name = "r";
        name += std::to_string(i);
        name += ".qvd";
        std::string path = make_container(name, 1, pane_password, 64);
        ASSERT_TRUE(store.Add(path.c_str(), NULL, 0));
    }
    // Refilling the list again and again shows records left behind by deleted rows: their count
    // would grow past the item count from round to round.
    for (int round = 0; round < 4; ++round) {
        right->ShowOverview();
        EXPECT_EQ(right->List().RecordCount(), static_cast<size_t>(right->List().GetItemCount()));
        right->ShowVolumeList();
        EXPECT_EQ(right->List().RecordCount(), static_cast<size_t>(right->List().GetItemCount()));
    }
    // Clears the list directly, without a view, so the records must follow the control's own
    // deletion.
    right->List().DeleteAllItems();
    EXPECT_EQ(right->List().RecordCount(), 0u);
}

// A mounted partition's row names its host drive, and the overview shows the pair once: the
// host's own row goes, whether its letter comes before or after the mounted drive's.
TEST_F(Panes, TheOverviewDropsTheHostRowOfAMountedPartition)
{
    std::string volume = make_container("partition.qvd", 1, pane_password, 4096);
    // The container's bytes become the partition's contents, which is what lets the partition
    // itself be mounted with the password.
    std::string host = plug_removable_disk_holding(machine.c_drive("partition.qvd"));
    ASSERT_FALSE(host.empty());
    CString device = client.DriveRootToDevicePath(host.c_str());
    // The backslash, Device and the second backslash are 8 characters. The mounts below take this
    // device path, not the drive root.
    ASSERT_EQ(device.Left(8), CString("\\Device\\"));
    std::string host_name = CDlgRight::GetShellDriveName(host.c_str()).GetString();
    right->ShowOverview();
    // Proves that the name is found while nothing is mounted, so the -1 in the loop means the row
    // was dropped and not misspelled.
    ASSERT_GE(row_of(host_name), 0) << "the host stands alone before the mount";

    // For a host such as D:, Y: comes after it and B: before it, so the host's row must go
    // whichever of the two drives is met first.
    for (const char *target : {"Y:\\", "B:\\"}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(client.Mount(device, target, pane_password));
        right->ShowOverview();
        std::vector<std::string> statuses;
        for (const ShownRow &row : rows())
            statuses.push_back(row.status);
        EXPECT_EQ(row_of(host_name), -1) << "the host's row is gone";
        std::string names_host = "<---";
        names_host += host;
        // Exactly one row may carry the host's root after the arrow, for instance <---D:\; a count
        // of 2 would mean the mounted drive was listed twice.
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), names_host), 1) << "the mounted drive names its host";
        // Frees the partition so that the next turn can mount the same device under the other
        // letter.
        ASSERT_TRUE(client.Unmount(target, 1));
    }
    right->ShowOverview();
    EXPECT_GE(row_of(host_name), 0) << "unmounted, the host is back";
}

} // namespace
} // namespace app::testing
