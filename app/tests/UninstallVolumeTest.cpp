// Uninstall Volume on a prepared stick: the drive is chosen through Select Drive, the container
// on it is unmounted by this program, exactly the eight program files at the root go (whatever
// their letter case), the rest of the drive stays as it was apart from its attributes, and the
// drive is a sound FAT volume afterwards, as fsck.fat and mtools read it.
#include "DialogsFixture.h"

#include "app/DlgVolumeUninstall.h"

namespace app::testing {
namespace {

// Builds a stick image, plugs it in as a drive, works the uninstall dialog by a scripted person
// and checks what is left on the drive. A test first makes and plugs its stick, then queues the
// answers to the message boxes, and only then calls run, which blocks until the dialog closes and
// returns what the steps saw in it. Results are read through file calls while the stick is plugged
// in; the outside tools read the image after it is unplugged.
constexpr const char *password = "stick password";
// A run answered with Yes shows the question and then one of these two endings; a run answered
// with No shows the question alone.
const std::string success_text =
    "Uninstallation is complete successfully!\nPlease remove the device to reflect the changes.";
const std::string failure_text = "Error in drive uninstallation !";
const std::string question_text =
    "This operation will delete all files stored in the selected device.\nAre you sure you want to continue?";

// The names given to make_prepared_stick decide what the dialog allows: the full list enables
// Uninstall, and a list with one name missing leaves it disabled.
class UninstallingAVolume : public DialogsOnAMachine {
protected:
    // A stick as the device wizard leaves it, its container a real volume, with a folder that
    // holds a file named like the program and a hidden, read-only file of the user's.
    std::filesystem::path make_prepared_stick(std::vector<std::string> names)
    {
        // The container is left out of the plain text files because it has to be a volume that can
        // be mounted; it is copied on at the end.
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string &name : names)
            if (name != "dyndtc.qvd")
                files.push_back({name, "program file " + name});
        files.push_back({"notes.txt", "the user's notes"});
        files.push_back({"Docs/Korvana.exe", "the user's copy"});
        std::filesystem::path image = make_stick("stick.img", 0x1234ABCD, files);
        // The user's file starts hidden and read-only, so that a test can see both attributes gone
        // after the uninstall.
        mtools("mattrib", "+h +r ::/notes.txt", image);
        // This match is exact, so the container's name must keep its lower case here; another
        // spelling would be written as a plain text file above.
        if (std::find(names.begin(), names.end(), "dyndtc.qvd") != names.end()) {
            make_container("dyndtc.qvd", 1, password, 64);
            copy_onto_stick(image, machine.c_drive("dyndtc.qvd"), "dyndtc.qvd");
        }
        return image;
    }
    // Keeps the order of DeviceProgramFiles, which the tests that change or drop a name by its
    // index rely on.
    static std::vector<std::string> all_program_files()
    {
        std::vector<std::string> names;
        for (const CString &name : DeviceProgramFiles)
            names.push_back(name.GetString());
        return names;
    }
    // True for a folder as well as a file, since it asks only whether the path has attributes.
    static bool exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // The two values read at opening start as the opposite of what the test expects, so a step
    // that never ran fails the check instead of passing it.
    struct Seen {
        std::string drive_text;
        bool uninstall_enabled = false;
        bool uninstall_enabled_at_open = true;
        bool progress_visible_at_open = true;
        std::string close_text;
        std::vector<std::string> offered;
    };
    // Opens the dialog, chooses `root` through Select Drive and, when told, uninstalls.
    Seen run(const std::string &root, bool uninstall)
    {
        Seen seen;
        // The steps run in order on whichever dialog is open. The first IDOK therefore accepts the
        // choice in Select Drive, while the one added below for an uninstall presses the button of
        // the uninstall dialog.
        std::deque<Step> steps{
            [&](HWND d) {
                seen.uninstall_enabled_at_open = IsWindowEnabled(GetDlgItem(d, IDOK));
                seen.progress_visible_at_open = IsWindowVisible(GetDlgItem(d, IDC_UNINSTALL_PROGRESS));
            },
            click(IDC_UNINSTALL_SELECT),
            [&](HWND d) { seen.offered = list_column(d, IDC_SELECT_DRIVE_LIST, 0); },
            choose_row(IDC_SELECT_DRIVE_LIST, root),
            click(IDOK),
            [&](HWND d) {
                seen.drive_text = item_text(d, IDC_UNINSTALL_DRIVE);
                seen.uninstall_enabled = IsWindowEnabled(GetDlgItem(d, IDOK));
            },
        };
        if (uninstall)
            steps.push_back(click(IDOK));
        steps.push_back([&](HWND d) {
            seen.close_text = item_text(d, IDCANCEL);
            // Replaces the value read right after the choice, so callers get the button's state at
            // the end of the run, after any uninstall.
            seen.uninstall_enabled = IsWindowEnabled(GetDlgItem(d, IDOK));
        });
        steps.push_back(click(IDCANCEL));
        // Queued before DoModal, which does not return until the last step has closed the dialog.
        // The steps write into seen by reference, and seen outlives them.
        person_does(std::move(steps));
        CDlgVolumeUninstall dialog(client, store);
        dialog.DoModal();
        EXPECT_FALSE(person_ran_out());
        return seen;
    }
};

TEST_F(UninstallingAVolume, RemovesTheProgramFilesAndLeavesASoundDrive)
{
    std::filesystem::path image = make_prepared_stick(all_program_files());
    std::string root = plug(image, true);
    // Mounted before the run, so that the dialog meets a container in use and has to unmount it
    // before the file can go.
    ASSERT_TRUE(client.Mount((root + "dyndtc.qvd").c_str(), "G:\\", password));
    client.LoadMountList();
    ASSERT_TRUE(client.IsVolumeMounted((root + "dyndtc.qvd").c_str()));
    // Answers are taken in the order of the boxes: Yes to the question, OK to the closing message.
    answer_with({IDYES, IDOK});

    Seen seen = run(root, true);

    EXPECT_FALSE(seen.uninstall_enabled_at_open);
    EXPECT_FALSE(seen.progress_visible_at_open);
    EXPECT_NE(std::find(seen.offered.begin(), seen.offered.end(), root), seen.offered.end());
    EXPECT_EQ(seen.drive_text, root);
    EXPECT_EQ(shown_texts(), (std::vector<std::string>{question_text, success_text}));
    // The masks keep only the button and icon bits, 0x04 | 0x30 = 0x34, so other style flags do
    // not matter here.
    EXPECT_EQ(shown()[0].style & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(seen.close_text, "Close");
    EXPECT_FALSE(seen.uninstall_enabled);
    client.LoadMountList();
    EXPECT_FALSE(client.IsVolumeMounted((root + "dyndtc.qvd").c_str())) << "the container was unmounted here";
    for (const std::string &name : all_program_files())
        EXPECT_FALSE(exists(root + name)) << name;
    EXPECT_TRUE(exists(root + "Docs\\Korvana.exe")) << "nothing below the root is touched";
    DWORD attributes = GetFileAttributesA((root + "notes.txt").c_str());
    // A lost file would fail here too: INVALID_FILE_ATTRIBUTES has every bit set, so the masked
    // value would be 3 instead of 0.
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);

    // The drive takes new files at once.
    HANDLE file = CreateFileA((root + "after.txt").c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
    // CREATE_NEW fails if the file is already there, so a valid handle means that a new directory
    // entry was made.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "still usable", 12, &written, NULL));
    CloseHandle(file);
    // The handle is closed and the stick unplugged before the outside tools read the image.
    unplug_all();
    auto verdict = check_stick(image);
    EXPECT_EQ(verdict.exit_code, 0) << verdict.output;
    std::string listing = stick_listing(image);
    for (const char *name : {"KORVANA EXE", "AUTORUN INF", "DYNDTC  QVD", "KORVDRV SYS", "MOUNT   LNK"})
        EXPECT_EQ(listing.find(name), std::string::npos) << name << " in\n" << listing;
    EXPECT_NE(listing.find("notes.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("after.txt"), std::string::npos) << listing;
}

TEST_F(UninstallingAVolume, FindsTheProgramFilesWhateverTheirLetterCase)
{
    // Two entries are replaced by position, so this depends on the order of DeviceProgramFiles.
    // The container is not mounted here, so the run also covers a stick whose volume is not in
    // use.
    std::vector<std::string> names = all_program_files();
    names[1] = "KORVANA.EXE";
    names[4] = "mfc71.DLL";
    std::filesystem::path image = make_prepared_stick(names);
    std::string root = plug(image, true);
    answer_with({IDYES, IDOK});
    Seen seen = run(root, true);
    EXPECT_EQ(shown_texts(), (std::vector<std::string>{question_text, success_text}));
    for (const std::string &name : names)
        EXPECT_FALSE(exists(root + name)) << name;
}

TEST_F(UninstallingAVolume, ADriveMissingAnyProgramFileCannotBeUninstalled)
{
    // One round for each file: with missing = 0 the stick holds all but the first name, and so on
    // to the last. Uninstall is not pressed, since the button must stay disabled.
    for (int missing = 0; missing < DEVICE_PROGRAM_FILE_COUNT; ++missing) {
        SCOPED_TRACE(DeviceProgramFiles[missing].GetString());
        std::vector<std::string> names = all_program_files();
        names.erase(names.begin() + missing);
        std::filesystem::path image = make_prepared_stick(names);
        std::string root = plug(image, true);
        Seen seen = run(root, false);
        EXPECT_EQ(seen.drive_text, root);
        EXPECT_FALSE(seen.uninstall_enabled);
        // The check behind the button is also asked directly, while the stick is still plugged in.
        EXPECT_FALSE(CDlgVolumeUninstall::HasDeviceProgramFiles(root.c_str()));
        // Each round starts without the stick of the round before.
        unplug_all();
    }
}

// A folder bearing a program file's name passes the check but cannot be deleted as a file: the
// run must say that the drive was not cleared.
TEST_F(UninstallingAVolume, AProgramFileThatCannotBeDeletedIsReported)
{
    std::vector<std::string> names = all_program_files();
    // The file is taken off the list so that mmd can make a folder of the same name.
    names.erase(std::find(names.begin(), names.end(), "Mount.lnk"));
    std::filesystem::path image = make_prepared_stick(names);
    mtools("mmd", "::/Mount.lnk", image);
    std::string root = plug(image, true);
    answer_with({IDYES, IDOK});
    Seen seen = run(root, true);
    EXPECT_EQ(shown_texts(), (std::vector<std::string>{question_text, failure_text}));
    // The failed name stays while other program files are gone: a failure is reported, and nothing
    // already deleted is put back.
    EXPECT_TRUE(exists(root + "Mount.lnk"));
    EXPECT_FALSE(exists(root + "Korvana.exe")) << "the files that could go are gone";
    EXPECT_EQ(seen.close_text, "Close");
}

TEST_F(UninstallingAVolume, NoIsTheEndOfIt)
{
    std::filesystem::path image = make_prepared_stick(all_program_files());
    std::string root = plug(image, true);
    // A single answer is enough, because No must lead to no further box.
    answer_with({IDNO});
    Seen seen = run(root, true);
    EXPECT_EQ(shown_texts(), (std::vector<std::string>{question_text}));
    // The dialog stays open after No with the button enabled, so the user can start again.
    EXPECT_TRUE(seen.uninstall_enabled);
    for (const std::string &name : all_program_files())
        EXPECT_TRUE(exists(root + name)) << name;
}

// The drive list leaves out a drive saved as an encrypted device, asks for a choice before OK,
// and a cancelled choice keeps the one made before.
TEST_F(UninstallingAVolume, SelectDriveOffersTheDrivesNotSavedAsDevices)
{
    std::string stick = plug(make_prepared_stick(all_program_files()), true);
    std::filesystem::path other_image = make_stick("other.img", 0x0BADF00D, {{"a.txt", "a"}});
    std::string other = plug(other_image, true);
    // The store entry holds the device path instead of the drive letter, so the list has to match
    // a drive with its device to leave it out.
    CString device = client.DriveRootToDevicePath(other.c_str());
    // "\\Device\\" is 8 characters long; any other start means the root was not turned into a
    // device path.
    ASSERT_TRUE(device.Left(8) == "\\Device\\") << device.GetString();
    ASSERT_TRUE(store.Add(device, "", 0x0BADF00D));

    std::vector<std::string> offered;
    std::string after_cancel;
    bool open_after_refusal = false;
    // The first round chooses the stick. The second presses OK with no row chosen, which must show
    // a message and leave the list open; the first Cancel then closes Select Drive and the second
    // closes the uninstall dialog.
    person_does({
        click(IDC_UNINSTALL_SELECT), choose_row(IDC_SELECT_DRIVE_LIST, stick), click(IDOK),
        click(IDC_UNINSTALL_SELECT),
        [&](HWND d) { offered = list_column(d, IDC_SELECT_DRIVE_LIST, 0); },
        click(IDOK),
        [&](HWND d) { open_after_refusal = GetDlgItem(d, IDC_SELECT_DRIVE_LIST) != NULL; },
        click(IDCANCEL),
        [&](HWND d) { after_cancel = item_text(d, IDC_UNINSTALL_DRIVE); },
        click(IDCANCEL),
    });
    CDlgVolumeUninstall dialog(client, store);
    dialog.DoModal();
    EXPECT_FALSE(person_ran_out());
    EXPECT_NE(std::find(offered.begin(), offered.end(), stick), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), "C:\\"), offered.end());
    EXPECT_EQ(std::find(offered.begin(), offered.end(), other), offered.end()) << "saved as an encrypted device";
    // One message in all, from the OK without a choice; the first round and both cancels show
    // none.
    EXPECT_EQ(shown_texts(), strings({IDS_SELECT_DRIVE}));
    EXPECT_TRUE(open_after_refusal);
    EXPECT_EQ(after_cancel, stick);
}

} // namespace
} // namespace app::testing
