// The folder browser driven from inside its loop: what its callback hears and in which order,
// the choice it moves, its status line and its OK button, and the folder it gives back.
#include "DialogSteps.h"
#include "ShellNamespace.h"

#include "win32/shell32/ShellResourceIds.h"

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace dialog_steps;

// One call of the callback, kept in the order of arrival so a test can compare the whole sequence.
struct Heard {
    UINT message;
    std::string path; // of BFFM_SELCHANGED's folder, "" for one with no path
};

// Both directions of the talk with the callback: the calls it got, and the folder it should ask
// for. It travels through the browser as lParam, so it has to outlive the SHBrowseForFolderA call.
struct CallbackLog {
    std::vector<Heard> heard;
    std::string move_to; // sent back at BFFM_INITIALIZED when not empty
};

// Records each message first and then answers it. At the start it may move the selection. On every
// change of choice it copies the path to the status line and sets OK by whether the folder has a
// Keys entry.
int CALLBACK browse_callback(HWND dialog, UINT message, LPARAM value, LPARAM data)
{
    auto &log = *reinterpret_cast<CallbackLog *>(data);
    // Starts empty, so messages other than BFFM_SELCHANGED are logged with "".
    char path[MAX_PATH] = {};
    if (message == BFFM_SELCHANGED)
        SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(value), path);
    // Logged before anything is sent back, because a message sent from here may call this function
    // again before it returns. The start then still stands ahead of the change it causes.
    log.heard.push_back({message, path});
    if (message == BFFM_INITIALIZED && !log.move_to.empty())
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(log.move_to.c_str()));
    if (message == BFFM_SELCHANGED) {
        SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
        // Only a folder holding a Keys folder will do.
        bool fits = path[0] != '\0' && GetFileAttributesA((std::string(path) + "\\Keys").c_str()) != INVALID_FILE_ATTRIBUTES;
        SendMessageA(dialog, BFFM_ENABLEOK, 0, fits);
    }
    return 0;
}

// Reads the rows from top to bottom with their leading spaces, which show the depth: two for each
// level below the root.
std::vector<std::string> listed(HWND dialog)
{
    std::vector<std::string> items;
    auto count = SendDlgItemMessageA(dialog, IDC_BROWSE_FOLDERS, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[MAX_PATH] = {};
        SendDlgItemMessageA(dialog, IDC_BROWSE_FOLDERS, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

std::string item_text(HWND dialog, int id)
{
    char text[MAX_PATH] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// LB_SETCURSEL does not make a list box notify its parent, so the LBN_SELCHANGE a user's click
// would cause is sent by hand.
void pick(HWND dialog, int index)
{
    SendDlgItemMessageA(dialog, IDC_BROWSE_FOLDERS, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    notify(dialog, IDC_BROWSE_FOLDERS, LBN_SELCHANGE);
}

// Sets up a stick with two folders, an owner window and a filled BROWSEINFOA. A test changes info_
// or log_, queues its step and then calls the browser, which runs the step from inside its own
// loop.
class FolderBrowser : public OnAMachineWithDrives {
protected:
    FolderBrowser()
    {
        // Vault gets a Keys folder and Music none, so the callback accepts the first and refuses
        // the second.
        fs::create_directories(drive_folder("stick") / "Vault" / "Keys");
        fs::create_directories(drive_folder("stick") / "Music");
        owner_ = make_stepping_owner();
        steps().clear();
        info_.hwndOwner = owner_;
        info_.pszDisplayName = name_;
        info_.lpszTitle = "Choose the folder for the key files";
        info_.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_DONTGOBELOWDOMAIN;
        info_.lpfn = browse_callback;
        info_.lParam = reinterpret_cast<LPARAM>(&log_);
    }
    ~FolderBrowser() override
    {
        // Queued steps hold references to the locals of a test that is over, so none may stay
        // behind for the next one.
        steps().clear();
        DestroyWindow(owner_);
    }

    HWND owner_ = nullptr;
    char name_[MAX_PATH] = "";
    CallbackLog log_;
    BROWSEINFOA info_{};
};

TEST_F(FolderBrowser, CallbackHearsTheStartThenEachChoiceAndGuardsOk)
{
    log_.move_to = "F:\\Vault";
    std::vector<std::string> shown, after_pick;
    std::string title, status, status_after;
    bool ok_at_vault = false, ok_at_music = true;
    // The step captures by reference, and that holds because SHBrowseForFolderA returns only after
    // the step has closed the dialog.
    steps().push_back([&](HWND dialog) {
        shown = listed(dialog);
        title = item_text(dialog, IDC_BROWSE_TITLE);
        status = item_text(dialog, IDC_BROWSE_STATUS);
        ok_at_vault = IsWindowEnabled(GetDlgItem(dialog, IDOK));
        // Rows count from 0: Desktop, My Computer, F:, Vault, Keys. Choosing F: rebuilds the list,
        // putting Music at 3 and Vault at 4.
        pick(dialog, 2); // up to F:
        after_pick = listed(dialog);
        pick(dialog, 3); // Music
        ok_at_music = IsWindowEnabled(GetDlgItem(dialog, IDOK));
        status_after = item_text(dialog, IDC_BROWSE_STATUS);
        // The first listing, with Vault chosen, had no row for its sibling Music, so the way from
        // Music to Vault leads over F: again.
        pick(dialog, 2); // back up to F:
        pick(dialog, 4); // Vault
        notify(dialog, IDOK, BN_CLICKED);
    });
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info_);
    ASSERT_NE(chosen, nullptr);
    char path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetPathFromIDListA(chosen, path));
    EXPECT_STREQ(path, "F:\\Vault");
    EXPECT_STREQ(name_, "Vault");
    ILFree(chosen);

    EXPECT_EQ(title, "Choose the folder for the key files");
    EXPECT_EQ(shown, (std::vector<std::string>{"Desktop", "  My Computer", "    KORVKEY (F:)", "      Vault",
                                               "        Keys"}));
    EXPECT_EQ(status, "F:\\Vault");
    EXPECT_TRUE(ok_at_vault);
    EXPECT_EQ(after_pick, (std::vector<std::string>{"Desktop", "  My Computer", "    KORVKEY (F:)", "      Music",
                                                    "      Vault"}));
    EXPECT_FALSE(ok_at_music) << "the callback turned OK off";
    EXPECT_EQ(status_after, "F:\\Music");
    std::vector<std::pair<UINT, std::string>> order;
    for (const Heard &heard : log_.heard)
        order.emplace_back(heard.message, heard.path);
    // One entry for the start, one for the move to Vault and one for each of the four picks.
    EXPECT_EQ(order, (std::vector<std::pair<UINT, std::string>>{{BFFM_INITIALIZED, ""},
                                                                 {BFFM_SELCHANGED, "F:\\Vault"},
                                                                 {BFFM_SELCHANGED, "F:\\"},
                                                                 {BFFM_SELCHANGED, "F:\\Music"},
                                                                 {BFFM_SELCHANGED, "F:\\"},
                                                                 {BFFM_SELCHANGED, "F:\\Vault"}}));
}

TEST_F(FolderBrowser, OnlyFoldersOfTheFileSystemMayBeTakenAndCancelGivesNothing)
{
    // With no callback to touch the button, the state of OK comes from BIF_RETURNONLYFSDIRS alone.
    info_.lpfn = nullptr;
    LPITEMIDLIST drives = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives), S_OK);
    info_.pidlRoot = drives;
    info_.ulFlags = BIF_RETURNONLYFSDIRS;
    std::vector<std::string> shown;
    // Both start as the opposite of what is expected, so a step that never ran would fail the
    // test.
    bool ok_at_root = true, status_shown = true;
    steps().push_back([&](HWND dialog) {
        shown = listed(dialog);
        ok_at_root = IsWindowEnabled(GetDlgItem(dialog, IDOK));
        status_shown = IsWindowVisible(GetDlgItem(dialog, IDC_BROWSE_STATUS));
        notify(dialog, IDCANCEL, BN_CLICKED);
    });
    EXPECT_EQ(SHBrowseForFolderA(&info_), nullptr);
    // Released only after the call, since info_ points to it as the root of the tree.
    ILFree(drives);
    // The given root becomes the first row without indent, and nothing above it is listed.
    EXPECT_EQ(shown, (std::vector<std::string>{"My Computer", "  Local Disk (C:)", "  CD Drive (D:)",
                                               "  Removable Disk (E:)", "  KORVKEY (F:)"}));
    EXPECT_FALSE(ok_at_root) << "the drives folder has no path";
    EXPECT_FALSE(status_shown);
}

} // namespace
