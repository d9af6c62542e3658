// The Mount Volume dialog on a running machine with the real driver: the target letters it
// offers, the saved volumes it lists, Mount with its prompts and messages, Mount All with Skip
// and Cancel, and the file dialog's starting folder.
#include "VolumeDialogFixture.h"

#include "app/DlgMountVol.h"

#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace app::testing {
namespace {

// Plays a person's steps against the modal mount dialog and checks what is left behind. A test
// saves containers, then run_dialog queues the steps and blocks in DoModal while they run in
// order, some of them on the password prompt or the file dialog opened on the way. Steps store
// what they see in the test's local variables, which are compared once the dialog has closed,
// together with the message texts, the driver client's drives and the calls recorded by the view.
// A missing or extra step shifts all later ones onto the wrong window.
constexpr int look_in_combo = 0x0471;
// Both ids belong to the file dialog that the browse button opens, so they are of use only in
// steps that run while it is open.
constexpr int file_name_edit = 0x0480;

class MountVolumeDialog : public VolumeDialogs {
protected:
    // Runs the dialog with the person's steps; they end by closing it.
    void run_dialog(std::deque<Step> steps)
    {
        // Goes in front of the test's own steps so that it is in force before the first of them.
        steps.push_front(keep_focus());
        // Without this last Cancel DoModal would not return. The test's steps must therefore end
        // with the mount dialog itself in front, with no prompt left open.
        steps.push_back(press(IDCANCEL));
        // The steps must be queued before DoModal, which blocks this thread until the dialog
        // closes.
        person_does(std::move(steps));
        CDlgMountVol dialog(client, store);
        dialog.SetViewCalls(&view);
        dialog.DoModal();
        stop_keeping_focus();
        EXPECT_FALSE(person_ran_out());
    }
    // The rows are written when the step runs, not when it is made, so the target must live until
    // run_dialog returns. The same holds for read_shown.
    static Step read(Rows *rows)
    {
        return [rows](HWND d) { *rows = list_rows(d, IDC_MOUNT_VOLUME_LIST, 3); };
    }
    static Step read_shown(std::string *text)
    {
        return [text](HWND d) { *text = item_text(d, IDC_SELECTED_VOLUME); };
    }
    // Answers one showing of the prompt. A wrong password brings the prompt back, so three failed
    // tries need three of these in a row.
    static std::deque<Step> answer(const std::string &password)
    {
        return {type(IDC_TYPED_PASSWORD, password), press(IDOK)};
    }
    // Lets a test mix braced single steps with whole answers. The parts are appended in the order
    // given, and the steps are copied because the elements of an initializer list are const.
    static std::deque<Step> joined(std::initializer_list<std::deque<Step>> parts)
    {
        std::deque<Step> all;
        for (const auto &part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    // Reads at most 63 bytes. If the path cannot be opened, for instance because it is now a
    // folder, the count stays 0 and the result is empty, so a comparison with the expected content
    // fails.
    static std::string file_text(const std::string &path)
    {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        char text[64] = {};
        DWORD read = 0;
        ReadFile(file, text, sizeof text - 1, &read, NULL);
        CloseHandle(file);
        return std::string(text, read);
    }
    static std::string documents()
    {
        char folder[MAX_PATH] = {};
        // The TRUE asks the shell to create the documents folder if it is missing, so the file
        // dialog test can put things in it.
        EXPECT_TRUE(SHGetSpecialFolderPathA(NULL, folder, CSIDL_PERSONAL, TRUE));
        return folder;
    }
};

TEST_F(MountVolumeDialog, OffersTheFreeLettersFromEToZAndProposesTheHighest)
{
    // D lies below the offered range, which starts at E. With E and Z taken as well, the 20
    // letters F to Y remain and Y is the highest.
    occupy('D');
    occupy('E');
    occupy('Z');
    std::vector<std::string> entries;
    std::string proposed;
    run_dialog({[&](HWND d) {
        entries = combo_entries(d, IDC_TARGET_DRIVE);
        proposed = combo_selection(d, IDC_TARGET_DRIVE);
    }});
    std::vector<std::string> expected;
    for (char letter = 'F'; letter <= 'Y'; letter++)
        expected.push_back(std::string(1, letter) + ":\\");
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(proposed, "Y:\\");
}

TEST_F(MountVolumeDialog, WithNoLetterFreeMountSays176AndMountAll220)
{
    std::string path = saved_container("Data/a.qvd");
    for (char letter = 'D'; letter <= 'Z'; letter++)
        occupy(letter);
    // The placeholder makes an empty result meaningful: it shows that the step ran and found no
    // entries. Other tests start their variables with "<unread>" for the same reason.
    std::vector<std::string> entries{"<unread>"};
    // Neither press opens a password prompt, as both stop at the missing letter, so no answer is
    // queued.
    run_dialog({[&](HWND d) { entries = combo_entries(d, IDC_TARGET_DRIVE); }, select_row(IDC_MOUNT_VOLUME_LIST, 0),
                press(IDOK), press(IDC_MOUNT_ALL)});
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(new_texts(), strings({IDS_SELECT_TARGET_DRIVE, IDS_NO_DRIVE_LETTER}));
    EXPECT_EQ(client.FindVolumeDrive(path.c_str()), -1);
}

// Mounted volumes, missing containers and folders get no row; long paths are shortened.
TEST_F(MountVolumeDialog, ListsTheSavedVolumesThatCanBeMounted)
{
    std::string plain = saved_container("Data/a.qvd");
    std::string mounted = saved_container("Data/m.qvd");
    ASSERT_TRUE(client.Mount(mounted.c_str(), "G:\\", volume_password));
    std::string gone = saved_container("Data/gone.qvd");
    // Only the container is removed; its saved entry stays in the store and has to be passed over
    // when the list is filled.
    std::filesystem::remove(machine.c_drive("Data/gone.qvd"));
    std::filesystem::create_directories(machine.c_drive("Data/folder.qvd"));
    ASSERT_TRUE(store.Add("C:\\Data\\folder.qvd", NULL, 0));
    std::string long_one = saved_container("Data/a-rather-long-folder-name/for/the/kiveled/volumes/inside/it/x.qvd");
    ASSERT_GT(long_one.size(), 60u);

    Rows rows;
    run_dialog({read(&rows)});
    ASSERT_EQ(rows.size(), 2u);
    // The third column is compared with itself because its wording is not fixed here. It is only
    // required to be filled and, further down, to be the same for both volumes.
    EXPECT_EQ(rows[0], (std::vector<std::string>{plain, "Kiveled", rows[0][2]}));
    EXPECT_FALSE(rows[0][2].empty());
    EXPECT_EQ(rows[1][1], "Kiveled");
    // A long path is cut to 29 characters in the list, with dots inside and the file name kept at
    // the end.
    EXPECT_EQ(rows[1][0].size(), 29u) << rows[1][0];
    EXPECT_NE(rows[1][0].find("..."), std::string::npos) << rows[1][0];
    EXPECT_EQ(rows[1][0].substr(rows[1][0].size() - 6), "\\x.qvd");
    EXPECT_EQ(rows[0][2], rows[1][2]);
    EXPECT_TRUE(new_texts().empty());
}

TEST_F(MountVolumeDialog, OneRightPasswordMountsOnTheChosenLetterAndRefillsTheLists)
{
    std::string path = saved_container("Data/a.qvd");
    std::string shown_after = "<unread>";
    Rows rows_after;
    std::vector<std::string> letters_after;
    // K is chosen over the proposed letter, so the mount must follow the combo box. The reads
    // after the answer see the dialog as refilled by the successful mount.
    run_dialog(joined({{select_row(IDC_MOUNT_VOLUME_LIST, 0), choose(IDC_TARGET_DRIVE, "K:\\"), press(IDOK)},
                       answer(volume_password),
                       {read_shown(&shown_after), read(&rows_after),
                        [&](HWND d) { letters_after = combo_entries(d, IDC_TARGET_DRIVE); }}}));
    EXPECT_EQ(new_texts(), std::vector<std::string>{mounted_text(path, "K:\\")});
    EXPECT_EQ(client.FindVolumeDrive(path.c_str()), 'K' - 'A');
    EXPECT_EQ(shown_after, "");
    EXPECT_TRUE(rows_after.empty());
    EXPECT_EQ(std::count(letters_after.begin(), letters_after.end(), "K:\\"), 0);
    // A single mount makes one call on the view, unlike Mount All, which sends a status text and
    // refreshes.
    EXPECT_EQ(view.calls, std::vector<std::string>{"overview"});
    EXPECT_EQ(DriverQuietFlag, 0);
}

TEST_F(MountVolumeDialog, ThreeWrongPasswordsSay186ThriceAndEmptyTheSelection)
{
    std::string path = saved_container("Data/a.qvd");
    std::string shown_before_mount, shown_after = "<unread>";
    // The step after the third answer reads the mount dialog's own field, so the prompt must not
    // come back a fourth time.
    run_dialog(joined({{select_row(IDC_MOUNT_VOLUME_LIST, 0), read_shown(&shown_before_mount), press(IDOK)},
                       answer("wrong 1"), answer("wrong 2"), answer("wrong 3"), {read_shown(&shown_after)}}));
    EXPECT_EQ(shown_before_mount, path);
    EXPECT_EQ(new_texts(), strings({IDS_PASSWORD_INVALID, IDS_PASSWORD_INVALID, IDS_PASSWORD_INVALID}));
    EXPECT_EQ(client.GetMountedDrives(), 0u);
    EXPECT_EQ(shown_after, "");
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(MountVolumeDialog, CancelInThePromptLeavesTheSelectionAndShowsNothing)
{
    std::string path = saved_container("Data/a.qvd");
    std::string shown_after;
    // Starts as true so that false can only come from the step. Skip has a use only in Mount All
    // and is disabled for a single mount.
    bool skip_enabled = true;
    run_dialog({select_row(IDC_MOUNT_VOLUME_LIST, 0), press(IDOK),
                [&](HWND d) { skip_enabled = IsWindowEnabled(GetDlgItem(d, IDC_SKIP)); }, press(IDCANCEL),
                read_shown(&shown_after)});
    EXPECT_FALSE(skip_enabled);
    // Cancelling keeps the selected volume, whereas three wrong passwords empty the field.
    EXPECT_EQ(shown_after, path);
    EXPECT_TRUE(new_texts().empty());
    EXPECT_EQ(client.GetMountedDrives(), 0u);
}

TEST_F(MountVolumeDialog, NothingSelectedSays162AndAVolumeMountedMeanwhileSays171WithoutAPrompt)
{
    std::string path = saved_container("Data/a.qvd");
    bool back_at_the_dialog = false;
    // The volume is mounted through the client behind the open dialog, so its row is out of date
    // when OK is pressed. The mount has to check the driver again and not rely on the list.
    run_dialog({press(IDOK), select_row(IDC_MOUNT_VOLUME_LIST, 0),
                [&](HWND) { ASSERT_TRUE(client.Mount(path.c_str(), "H:\\", volume_password)); }, press(IDOK),
                expect_open(IDC_MOUNT_ALL, &back_at_the_dialog)});
    EXPECT_EQ(new_texts(), strings({IDS_SELECT_DRIVE, IDS_ALREADY_MOUNTED}));
    EXPECT_TRUE(back_at_the_dialog);
    EXPECT_EQ(client.FindVolumeDrive(path.c_str()), 'H' - 'A');
}

// Rows show shortened paths, and two paths can shorten alike; each row mounts its own volume.
TEST_F(MountVolumeDialog, EachRowMountsItsOwnFullPathWhateverItShows)
{
    std::string first = saved_container("Data/volumes-all/first/deep/vault.qvd");
    std::string second = saved_container("Data/volumes-all/second/deep/vault.qvd");
    std::string long_one =
        saved_container("Data/a-rather-long-folder-name/for/the/kiveled/volumes/inside/it/seventy.qvd");
    ASSERT_GT(long_one.size(), 60u);
    Rows rows;
    std::string shown_long;
    // After the second volume is mounted its row goes away, so row 1 is first the second volume
    // and then the long one. Each takes the highest free letter, Z and then Y.
    run_dialog(joined({{read(&rows), select_row(IDC_MOUNT_VOLUME_LIST, 1), press(IDOK)}, answer(volume_password),
                       {select_row(IDC_MOUNT_VOLUME_LIST, 1), read_shown(&shown_long), press(IDOK)},
                       answer(volume_password)}));
    ASSERT_EQ(rows.size(), 3u);
    // Equal texts are the point of the test: a lookup by shown text could not tell these two
    // volumes apart.
    EXPECT_EQ(rows[0][0], rows[1][0]);
    // The selection field has room for a longer form than the list, 59 characters against 29.
    EXPECT_EQ(shown_long.size(), 59u) << shown_long;
    EXPECT_EQ(client.FindVolumeDrive(first.c_str()), -1);
    EXPECT_EQ(client.FindVolumeDrive(second.c_str()), 'Z' - 'A');
    EXPECT_EQ(client.FindVolumeDrive(long_one.c_str()), 'Y' - 'A');
    EXPECT_EQ(new_texts(), (std::vector<std::string>{mounted_text(second, "Z:\\"), mounted_text(long_one, "Y:\\")}));
}

TEST_F(MountVolumeDialog, MountAllOffersSkipButOnTheLastRowAndTakesTheLowestFreeLetters)
{
    std::string a = saved_container("Data/a.qvd");
    std::string b = saved_container("Data/b.qvd");
    std::string c = saved_container("Data/c.qvd");
    occupy('E');
    std::vector<bool> skip_offered;
    // One step is used at all three prompts; each copy appends to the same vector, so the order of
    // the entries is the order of the prompts.
    Step note_skip = [&](HWND d) { skip_offered.push_back(IsWindowEnabled(GetDlgItem(d, IDC_SKIP))); };
    Rows rows_after;
    // Volume a is skipped, b gets the right password and c fails three times. With E taken, b
    // lands on F, the lowest free letter, while a single mount proposes the highest.
    run_dialog(joined({{press(IDC_MOUNT_ALL), note_skip, press(IDC_SKIP), note_skip}, answer(volume_password),
                       {note_skip}, answer("wrong"), answer("wrong"), answer("wrong"), {read(&rows_after)}}));
    EXPECT_EQ(skip_offered, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(client.FindVolumeDrive(a.c_str()), -1);
    EXPECT_EQ(client.FindVolumeDrive(b.c_str()), 'F' - 'A');
    EXPECT_EQ(client.FindVolumeDrive(c.c_str()), -1);
    // Only the wrong passwords raise message boxes; the success of b is reported through the
    // view's status text instead.
    EXPECT_EQ(new_texts(), strings({IDS_PASSWORD_INVALID, IDS_PASSWORD_INVALID, IDS_PASSWORD_INVALID}));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"status: " + mounted_text(b, "F:\\"), "refresh", "refresh"}));
    ASSERT_EQ(rows_after.size(), 2u);
    EXPECT_EQ(rows_after[0][0], a);
    EXPECT_EQ(rows_after[1][0], c);
}

TEST_F(MountVolumeDialog, CancelStopsMountAllAndStillRefreshes)
{
    saved_container("Data/a.qvd");
    saved_container("Data/b.qvd");
    Rows rows_after;
    // The read step follows the Cancel directly, so the run must end at the first prompt without
    // asking for the second volume.
    run_dialog({press(IDC_MOUNT_ALL), press(IDCANCEL), read(&rows_after)});
    EXPECT_EQ(client.GetMountedDrives(), 0u);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"refresh", "refresh"}));
    EXPECT_EQ(rows_after.size(), 2u);
    EXPECT_TRUE(new_texts().empty());
}

// A file where the program's folder belongs is the user's: it stays, and the dialog opens in the
// documents folder instead.
TEST_F(MountVolumeDialog, TheFileDialogStartsInTheProgramFolderUnderDocumentsAndNeverDeletesAFileThere)
{
    const std::string folder = documents() + "\\Korvana";
    struct Case {
        const char *name;
        bool file_there;
        std::string looked_in;
        std::string chosen;
    };
    // The order matters because each case starts from what the one before left. The first deletes
    // its file, the second then finds nothing and has the folder made, and the third finds that
    // folder.
    const Case cases[] = {
        {"a file where the folder belongs", true, "", documents() + "\\picked.qvd"},
        {"no folder yet", false, "Korvana", folder + "\\picked.qvd"},
        {"the folder made before", false, "Korvana", folder + "\\picked.qvd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file_there) {
            // CREATE_NEW fails if the name is already taken, so the test stops here and does not
            // overwrite something left in the documents folder.
            HANDLE file = CreateFileA(folder.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            DWORD written = 0;
            WriteFile(file, "mine", 4, &written, NULL);
            CloseHandle(file);
        }
        // make_container takes a path below C: with forward slashes, so the three characters of
        // "C:\" are dropped and the backslashes turned.
        std::string chosen_on_c = c.chosen.substr(3);
        std::replace(chosen_on_c.begin(), chosen_on_c.end(), '\\', '/');
        const DWORD before = GetFileAttributesA(folder.c_str());
        // INVALID_FILE_ATTRIBUTES has all bits set, so without the first check a missing path
        // would pass as a folder.
        const bool folder_was_there = before != INVALID_FILE_ATTRIBUTES && (before & FILE_ATTRIBUTE_DIRECTORY);
        bool folder_made = false;
        std::string looked_in;
        // The first OK after the typed name closes the file dialog, the second starts the mount
        // and brings up the password prompt.
        run_dialog(joined({{press(IDC_BROWSE_CONTAINER),
                            [&](HWND d) {
                                looked_in = combo_selection(d, look_in_combo);
                                // The combo box text can start with blanks, which are removed
                                // before the name is compared.
                                looked_in.erase(0, looked_in.find_first_not_of(' '));
                                folder_made = (GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0;
                                // The container is made only after folder_made has been noted, so
                                // that writing it cannot affect that answer.
                                make_container(chosen_on_c, chain_aes, volume_password, small_volume_sectors);
                            },
                            type(file_name_edit, "picked.qvd"), press(IDOK), press(IDOK)},
                           answer(volume_password)}));
        if (c.file_there) {
            EXPECT_EQ(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
            EXPECT_EQ(file_text(folder), "mine");
            EXPECT_NE(looked_in, "Korvana");
            // Clears the name so that the next case really starts without a folder.
            DeleteFileA(folder.c_str());
        } else {
            EXPECT_EQ(looked_in, c.looked_in);
            EXPECT_TRUE(folder_made);
        }
        // Confirms the starting state the cases rely on: only the third may find the folder
        // already there.
        EXPECT_EQ(folder_was_there, std::string(c.name) == "the folder made before");
        // The whole path reaches the mount, though the edit box shows it shortened.
        EXPECT_EQ(new_texts(), std::vector<std::string>{mounted_text(c.chosen, "Z:\\")});
        // Frees Z again, since each case expects its mount on the highest letter.
        EXPECT_TRUE(client.Unmount("Z:\\", 1));
    }
}

} // namespace
} // namespace app::testing
