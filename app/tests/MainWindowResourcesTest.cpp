// The main window's menu, accelerators, toolbar and tray menu as the program loads them, and the
// handler each of their commands reaches.
#include "app/MainFrm.h"
#include "app/Velmorer.h"
#include "app/resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the menus, accelerators, toolbar and strings found in the running module against tables
// written out in the tests. A menu is loaded by menu_lines and flattened by read_menu into one
// list of MenuLine rows, compared whole, so an added, missing or moved item fails. The accelerator
// and toolbar tests compare their raw tables in the same ordered way. The last two tests build an
// application and a frame object without creating a window and ask their command maps and message
// strings directly.
struct MenuLine {
    std::string text; // "-" for a separator, "> text" for a popup
    UINT id;
    bool operator==(const MenuLine &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MenuLine. With it a failed comparison prints text and id for each row instead of raw bytes.
void PrintTo(const MenuLine &line, std::ostream *out) { *out << "{\"" << line.text << "\", " << line.id << "}"; }

// Every item of the menu and its popups, in menu order.
void read_menu(HMENU menu, std::vector<MenuLine> &lines)
{
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        char text[256] = {};
        GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
        // The popup test has to come before the separator test. For a popup, GetMenuState puts the
        // item count in the high byte of the low word, so the eight items of &View give 0x0800,
        // which is the MF_SEPARATOR bit.
        if (HMENU popup = GetSubMenu(menu, position)) {
            // A popup has no command of its own and GetMenuItemID would give -1 for it, so its row
            // carries 0.
            lines.push_back({std::string("> ") + text, 0});
            // The popup's items follow its heading row directly. Depth and the end of a popup are
            // not recorded; in the expected tables the next "> " row starts the next popup.
            read_menu(popup, lines);
        } else if (GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR)
            lines.push_back({"-", 0});
        else
            lines.push_back({text, GetMenuItemID(menu, position)});
    }
}

std::vector<MenuLine> menu_lines(UINT id)
{
    std::vector<MenuLine> lines;
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
    // An ASSERT cannot be used in a function that returns a value. A menu that fails to load is
    // reported here and leaves the list empty.
    EXPECT_NE(menu, nullptr);
    if (menu) {
        read_menu(menu, lines);
        // The menu belongs to no window, so it must be destroyed here; its popups go with it.
        DestroyMenu(menu);
    }
    return lines;
}

// The text after a tab is only a label in the menu. That the keys really work as shown is checked
// by the accelerator test.
TEST(MainWindowResources, MainMenuHoldsEveryItemAndSeparatorInOrder)
{
    const std::vector<MenuLine> expected = {
        {"> &Kivel", 0},
        {"&Create Kiveled Volume..\tCtrl+N", ID_CREATE_VOLUME},
        {"&Uninstall Kiveled Volume..\tCtrl+P", ID_UNINSTALL_VOLUME},
        {"-", 0},
        {"&Rename", ID_RENAME_LABEL},
        {"Change &Password", ID_CHANGE_PASSWORD},
        {"-", 0},
        {"Save Volume &Information", ID_SAVE_VOLUME_INFO},
        {"&Delete Volume Information", ID_DELETE_VOLUME_INFO},
        {"-", 0},
        {"Search Unsaved &Volume...\tCtrl+S", ID_SEARCH_UNSAVED},
        {"-", 0},
        {"&Property", ID_DRIVE_PROPERTY},
        {"> &Mount", 0},
        {"M&ount...\tCtrl+M", ID_MOUNT},
        {"Mou&nt All...\tCtrl+A", ID_MOUNT_ALL},
        {"-", 0},
        {"&Unmount...\tCtrl+U", ID_UNMOUNT},
        {"Unmount &All...\tCtrl+B", ID_UNMOUNT_ALL},
        {"> &View", 0},
        {"&Drivelist", ID_VIEW_DRIVE_LIST},
        {"&Mounted Drive List", ID_VIEW_MOUNTED},
        {"&Kiveled Volume List", ID_VIEW_VOLUME_LIST},
        {"&Search", ID_VIEW_SEARCH},
        {"-", 0},
        {"&View Activity Log", ID_VIEW_ACTIVITY_LOG},
        {"-", 0},
        {"R&efresh\tF5", ID_VIEW_REFRESH},
        {"> &Tool", 0},
        {"&Options...", ID_OPTIONS},
        {"> &Help", 0},
        {"&Korvana Help", ID_OPEN_HELP},
        {"-", 0},
        {"&About Korvana...", ID_APP_ABOUT},
    };
    EXPECT_EQ(menu_lines(IDR_MAINFRAME), expected);
}

// Labels are compared exactly, so the space at the end of "Mount All " counts.
TEST(MainWindowResources, TrayMenuOpensMountsUnmountsAndExits)
{
    const std::vector<MenuLine> expected = {
        {"> Tray", 0},
        {"Open Korvana", ID_TRAY_OPEN},
        {"Mount All ", ID_TRAY_MOUNT_ALL},
        {"Unmount All", ID_TRAY_UNMOUNT_ALL},
        {"Exit", ID_TRAY_EXIT},
    };
    EXPECT_EQ(menu_lines(IDR_TRAY_MENU), expected);
}

TEST(MainWindowResources, AcceleratorsGiveTheirCommands)
{
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_NE(table, nullptr);
    ACCEL keys[32] = {};
    // The return value is the number of entries copied, at most 32, and bounds the loop below.
    int count = CopyAcceleratorTableA(table, keys, 32);
    struct Key {
        WORD key;
        BYTE modifiers;
        WORD command;
        bool operator==(const Key &) const = default;
    };
    std::vector<Key> read;
    // The virtual-key flag is masked off so that only the modifiers are compared: Ctrl+N is stored
    // as 9 (FCONTROL 8 plus FVIRTKEY 1) and reads as 8, F5 as 0.
    for (int index = 0; index < count; ++index)
        read.push_back({keys[index].key, static_cast<BYTE>(keys[index].fVirt & ~FVIRTKEY), keys[index].cmd});
    const std::vector<Key> expected = {
        {'N', FCONTROL, ID_CREATE_VOLUME},  {'P', FCONTROL, ID_UNINSTALL_VOLUME}, {'S', FCONTROL, ID_SEARCH_UNSAVED},
        {'M', FCONTROL, ID_MOUNT},          {'A', FCONTROL, ID_MOUNT_ALL},        {'U', FCONTROL, ID_UNMOUNT},
        {'B', FCONTROL, ID_UNMOUNT_ALL},    {VK_F5, 0, ID_VIEW_REFRESH},          {'R', FCONTROL, ID_REGISTER_DRIVE},
        {'D', FCONTROL, ID_DYNAMIC_DETECTION}, {VK_F6, 0, ID_NEXT_PANE},          {VK_F6, FSHIFT, ID_PREV_PANE},
    };
    // The loop indexes both vectors by the same position, so unequal sizes must stop the test
    // first.
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index)
        EXPECT_TRUE(read[index] == expected[index]) << "entry " << index << ": key " << read[index].key;
}

TEST(MainWindowResources, ToolbarButtonsStandInTheirGroups)
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDR_TOOLBAR), RT_TOOLBAR);
    ASSERT_NE(found, nullptr);
    // The pointer leads into the loaded module's own resource data, so nothing is freed.
    const WORD *words = static_cast<const WORD *>(LockResource(LoadResource(module, found)));
    // Version, width, height, count, then the commands; 0 is a separator.
    EXPECT_EQ(words[1], 65);
    EXPECT_EQ(words[2], 50);
    // The count in words[3] includes separators: here 13 entries, of which 8 are buttons and 5 are
    // zeros.
    std::vector<UINT> items(words + 4, words + 4 + words[3]);
    EXPECT_EQ(items, (std::vector<UINT>{ID_CREATE_VOLUME, 0, ID_MOUNT, ID_MOUNT_ALL, 0, ID_UNMOUNT, ID_UNMOUNT_ALL, 0,
                                        ID_REGISTER_DRIVE, 0, ID_SEARCH_UNSAVED, 0, ID_OPEN_HELP}));
    // One picture per button in each look, 65 pixels apart.
    for (UINT bitmap : {IDB_TOOLBAR_NORMAL, IDB_TOOLBAR_HOT, IDB_TOOLBAR_DISABLED, IDB_TOOLBAR_PRESSED}) {
        HBITMAP loaded = LoadBitmapA(module, MAKEINTRESOURCEA(bitmap));
        ASSERT_NE(loaded, nullptr) << bitmap;
        BITMAP info = {};
        GetObjectA(loaded, sizeof info, &info);
        // The 8 buttons at 65 pixels need a strip 520 wide; separators take no picture.
        EXPECT_EQ(info.bmWidth, 8 * 65) << bitmap;
        EXPECT_EQ(info.bmHeight, 50) << bitmap;
        DeleteObject(loaded);
    }
}

// The frame's own map, asked without running anything.
TEST(MainWindowResources, FrameCommandsReachTheFrameAndAboutTheApplication)
{
    CVelmorerApp app;
    CMainFrame frame;
    // Only asks whether a handler would take the command.
    int info = 0;
    for (UINT id : {ID_MOUNT, ID_MOUNT_ALL, ID_UNMOUNT, ID_UNMOUNT_ALL, ID_CHANGE_PASSWORD, ID_SAVE_VOLUME_INFO,
                    ID_DELETE_VOLUME_INFO, ID_VIEW_DRIVE_LIST, ID_VIEW_MOUNTED, ID_VIEW_VOLUME_LIST, ID_VIEW_SEARCH,
                    ID_VIEW_ACTIVITY_LOG, ID_VIEW_REFRESH, ID_OPEN_HELP, ID_TRAY_OPEN, ID_TRAY_MOUNT_ALL,
                    ID_TRAY_UNMOUNT_ALL, ID_TRAY_EXIT, ID_CTX_MOUNT, ID_CTX_UNMOUNT, ID_CREATE_VOLUME,
                    ID_DYNAMIC_DETECTION, ID_UNINSTALL_VOLUME, ID_RENAME_LABEL, ID_SEARCH_UNSAVED, ID_DRIVE_PROPERTY,
                    ID_OPTIONS, ID_REGISTER_DRIVE}) {
        // The qualified call skips the frame class's virtual routing to the view and the
        // application, so a true result comes from the map of the frame or its base classes.
        EXPECT_TRUE(frame.CCmdTarget::OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
    }
    EXPECT_TRUE(app.CCmdTarget::OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr, &info));
    // Enabling or greying an item is a separate map entry from running it, so the log command is
    // asked for twice.
    EXPECT_TRUE(frame.CCmdTarget::OnCmdMsg(ID_VIEW_ACTIVITY_LOG, CN_UPDATE_COMMAND_UI, nullptr, &info));
}

TEST(MainWindowResources, PromptsGiveTheStatusTextAndTheTip)
{
    struct Case {
        UINT id;
        const char *status;
        const char *tip;
    };
    const Case cases[] = {
        {ID_CREATE_VOLUME, "Create Kiveled drives or files", " Create Kivel "},
        {ID_MOUNT, "Mount selected kiveled volumes", " Mount"},
        {ID_UNMOUNT_ALL, "Unmount all kiveled drives automatically", " Unmount All"},
        {ID_REGISTER_DRIVE, "Register a drive to authorize an access to the computer", " Register Drive"},
        {ID_OPEN_HELP, "Korvana Help", " Help "},
    };
    CVelmorerApp app;
    CMainFrame frame;
    for (const Case &c : cases) {
        CString message;
        frame.GetMessageString(c.id, message);
        EXPECT_EQ(std::string(message.GetString()), c.status) << c.id;
        char full[256] = {};
        LoadStringA(GetModuleHandleA(nullptr), c.id, full, sizeof full);
        std::string text = full;
        // The resource holds status text and tip split by a newline, as in "Mount selected kiveled
        // volumes\n Mount". Without a newline, npos + 1 wraps to 0 and the whole string is
        // compared with the tip, which fails.
        EXPECT_EQ(text.substr(text.find('\n') + 1), c.tip) << c.id;
    }
}

} // namespace
