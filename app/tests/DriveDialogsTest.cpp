// The Drive list, Property and Rename dialogs over a FAT and an NTFS volume mounted by the real
// driver; the labels the Rename dialog sets are read back from the decrypted volumes by mtools
// and the NTFS tools, and the FAT volume is checked by fsck.fat.
#include "VolumeDialogFixture.h"
#include "VolumeImages.h"

#include "app/DlgDriveList.h"
#include "app/DlgDrvProperty.h"
#include "app/RenameDlg.h"

#include <cstdio>
#include <filesystem>

namespace app::testing {
namespace {

using machine::testing::Command;
using machine::testing::run;

constexpr ULONGLONG mib = 1024 * 1024;

// Each test starts with two mounted volumes, FAT on F: and NTFS on G:, beside the machine's own
// C:. The dialogs are driven while the volumes are mounted; the label helpers unmount a volume and
// read its decrypted image, so a test calls them after its last use of that drive.
class DriveDialogs : public VolumeDialogs {
protected:
    void SetUp() override
    {
        VolumeDialogs::SetUp();
        // The folders make the NTFS container's path 32 characters long, more than the Property
        // dialog shows whole, while C:\fat.qvd with its 10 fits.
        std::filesystem::create_directories(machine.c_drive("volumes/of-the-tests"));
        ASSERT_TRUE(client.CreateVolume("C:\\fat.qvd", TRUE, 1 * mib, "Rijndael (AES)", volume_password,
                                        CREATION_FS_FAT, TRUE));
        ASSERT_TRUE(client.CreateVolume("C:\\volumes\\of-the-tests\\ntfs.qvd", TRUE, 32 * mib, "Two fish",
                                        volume_password, CREATION_FS_NTFS, TRUE));
        ASSERT_TRUE(client.Mount("C:\\fat.qvd", "F:\\", volume_password));
        ASSERT_TRUE(client.Mount("C:\\volumes\\of-the-tests\\ntfs.qvd", "G:\\", volume_password));
        // The labels are written through the drive letters, so both mounts have to come first.
        ASSERT_TRUE(SetVolumeLabelA("F:\\", "FATVOL"));
        ASSERT_TRUE(SetVolumeLabelA("G:\\", "NTFS Volume"));
        // Called for its side effect: a call gives the texts since the previous one, so a test's
        // first check sees nothing from the set-up.
        new_texts();
    }

    // Runs a modal dialog against a script of steps. The script is queued first because DoModal
    // returns only once the dialog has ended. Pass closes_itself when the last step already ends
    // the dialog; otherwise a Cancel is appended, without which a dialog that stays open would
    // have no step to close it.
    template <typename Dialog> void run_dialog(Dialog &dialog, std::deque<Step> steps, bool closes_itself = false)
    {
        steps.push_front(keep_focus());
        if (!closes_itself)
            steps.push_back(press(IDCANCEL));
        person_does(std::move(steps));
        dialog.DoModal();
        stop_keeping_focus();
        EXPECT_FALSE(person_ran_out());
    }

    // The eight texts as the dialog shows them. The fields are filled by position and share one
    // type, so a changed order here would still compile but mix up the values in properties_of and
    // in the expected sets.
    struct Properties {
        std::string drive, label, type, file_system, size, kiveled, location, cipher;
        bool operator==(const Properties &) const = default;
    };
    // Reads the live controls, so it has to run inside a step, while the dialog is open.
    static Properties properties_of(HWND d)
    {
        return {item_text(d, IDC_PROPERTY_DRIVE),    item_text(d, IDC_PROPERTY_LABEL),
                item_text(d, IDC_PROPERTY_TYPE),     item_text(d, IDC_PROPERTY_FILE_SYSTEM),
                item_text(d, IDC_PROPERTY_SIZE),     item_text(d, IDC_PROPERTY_KIVELED),
                item_text(d, IDC_PROPERTY_LOCATION), item_text(d, IDC_PROPERTY_CIPHER)};
    }
    // The first step copies the texts out before OK ends the dialog. Capturing the local by
    // reference works because run_dialog returns only after the steps have run.
    Properties shown_properties(const char *root)
    {
        Properties shown;
        CDlgDrvProperty dialog(client, store);
        dialog.SetDrive(root);
        run_dialog(dialog, {[&](HWND d) { shown = properties_of(d); }, press(IDOK)}, true);
        return shown;
    }

    // The plain file system of a container, for the outside tools.
    std::string decrypted(const std::string &container, const std::string &image_name)
    {
        // Both names are relative to the machine's C: and are turned into host paths, since the
        // tools run outside the program.
        std::string image = machine.c_drive(image_name).string();
        Command out = run(std::string(DECRYPT_VOLUME_PROGRAM) + " '" + machine.c_drive(container).string() + "' '" +
                          volume_password + "' '" + image + "' all");
        // A failure is recorded without stopping, as a function that returns a value cannot use
        // ASSERT; the path is returned either way.
        EXPECT_EQ(out.exit_code, 0) << out.output;
        return image;
    }
    // F: is gone after this call. The image is checked with -n, which writes nothing, before the
    // label is read, and mlabel's whole output line is returned, so callers compare its wording
    // and padding too.
    std::string fat_label_after_unmount()
    {
        EXPECT_TRUE(client.Unmount("F:\\", 1));
        std::string image = decrypted("fat.qvd", "fat.img");
        Command check = run("fsck.fat -n '" + image + "'");
        EXPECT_EQ(check.exit_code, 0) << check.output;
        return run("MTOOLS_SKIP_CHECK=1 mlabel -s -i '" + image + "' ::").output;
    }
    // Given only the image, ntfslabel prints the current label and changes nothing. G: is gone
    // afterwards.
    std::string ntfs_label_after_unmount()
    {
        EXPECT_TRUE(client.Unmount("G:\\", 1));
        std::string image = decrypted("volumes/of-the-tests/ntfs.qvd", "ntfs.img");
        Command label = run("ntfslabel '" + image + "'");
        EXPECT_EQ(label.exit_code, 0) << label.output;
        return label.output;
    }
};

TEST_F(DriveDialogs, TheDriveListShowsEachDriveWithItsTypeSizeCipherAndFileSystem)
{
    Rows rows;
    CDlgDriveList dialog(client, store);
    run_dialog(dialog, {[&](HWND d) { rows = list_rows(d, IDC_DRIVE_LIST, 5); }});
    // The type is asked for instead of spelled out, so the test fixes only the suffix added for
    // mounted volumes.
    const std::string mounted_type = std::string(GetDriveTypeName("F:\\").GetString()) + "(KV-Mounted)";
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "C:\\");
    EXPECT_EQ(rows[0][1], "Fixed");
    EXPECT_EQ(rows[0][3], "");
    EXPECT_EQ(rows[1], (std::vector<std::string>{"F:\\", mounted_type, FormatSizeText(client.GetDriveSize("F:\\")).GetString(),
                                                 "Rijndael (AES)", "FAT"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"G:\\", mounted_type, FormatSizeText(client.GetDriveSize("G:\\")).GetString(),
                                                 "Two fish", "NTFS"}));
    // Both sizes were compared with the client's own answers, which would also match if it gave
    // one size for both drives.
    EXPECT_NE(rows[1][2], rows[2][2]);
}

TEST_F(DriveDialogs, PropertiesOfAMountedFatAndNtfsVolumeAndOfThePlainSystemDrive)
{
    const std::string yes = program_string(IDS_YES), no = program_string(IDS_NO);
    const std::string type = GetDriveTypeName("F:\\").GetString();
    Properties fat = shown_properties("F:\\");
    EXPECT_EQ(fat, (Properties{"F:\\", "FATVOL", type, "FAT", FormatSizeText(client.GetDriveSize("F:\\")).GetString(),
                               yes, "C:\\fat.qvd", "Rijndael (AES)"}));
    Properties ntfs = shown_properties("G:\\");
    EXPECT_EQ(ntfs.label, "NTFS Volume");
    EXPECT_EQ(ntfs.file_system, "NTFS");
    EXPECT_EQ(ntfs.kiveled, yes);
    EXPECT_EQ(ntfs.cipher, "Two fish");
    // 19 characters with the ellipsis in the middle.
    EXPECT_EQ(ntfs.location.size(), 19u) << ntfs.location;
    EXPECT_NE(ntfs.location.find("..."), std::string::npos) << ntfs.location;
    // Beside the three dots 16 of the path's 32 characters remain, and the last 8 have to be the
    // whole file name.
    EXPECT_EQ(ntfs.location.substr(ntfs.location.size() - 8), "ntfs.qvd");
    // The volumes report their own sizes: 1 MiB and 32 MiB less their headers.
    EXPECT_NE(fat.size, ntfs.size);
    EXPECT_NE(ntfs.size.find("MB"), std::string::npos) << ntfs.size;

    // C: is no mounted volume, so location and cipher stay empty, and asking for its properties
    // raises no message.
    Properties system = shown_properties("C:\\");
    EXPECT_EQ(system.kiveled, no);
    EXPECT_EQ(system.location, "");
    EXPECT_EQ(system.cipher, "");
    EXPECT_EQ(system.type, "Fixed");
    EXPECT_TRUE(new_texts().empty());
}

TEST_F(DriveDialogs, ThePropertyButtonWantsASelectionAndOpensTheSelectedDrive)
{
    Properties shown;
    CDlgDriveList dialog(client, store);
    // The first OK has no selection and only brings the message. Row 2, counted from zero after C:
    // and F:, is G:; the second OK opens its properties, so the next two steps receive that
    // dialog's window. The Cancel appended by run_dialog then closes the list.
    run_dialog(dialog, {press(IDOK), select_row(IDC_DRIVE_LIST, 2), press(IDOK),
                        [&](HWND d) { shown = properties_of(d); }, press(IDOK)});
    EXPECT_EQ(new_texts(), strings({IDS_SELECT_DRIVE}));
    EXPECT_EQ(shown.drive, "G:\\");
    EXPECT_EQ(shown.file_system, "NTFS");
}

TEST_F(DriveDialogs, RenameOffersTheMountedDrivesAndTheLabelsLandOnTheVolumes)
{
    std::vector<std::string> offered;
    std::string proposed;
    CRenameDlg ntfs_rename(client);
    ntfs_rename.SetViewCalls(&view);
    // No drive is chosen here, so the label goes to the proposed one, G:. The second dialog picks
    // F: explicitly.
    run_dialog(ntfs_rename,
               {[&](HWND d) {
                    offered = combo_entries(d, IDC_RENAME_DRIVE);
                    proposed = combo_selection(d, IDC_RENAME_DRIVE);
                },
                type(IDC_NEW_LABEL, "Renamed NTFS"), press(IDOK)},
               true);
    EXPECT_EQ(offered, (std::vector<std::string>{"F:\\", "G:\\"}));
    EXPECT_EQ(proposed, "G:\\");
    CRenameDlg fat_rename(client);
    fat_rename.SetViewCalls(&view);
    run_dialog(fat_rename, {choose(IDC_RENAME_DRIVE, "F:\\"), type(IDC_NEW_LABEL, "RENAMED"), press(IDOK)}, true);
    EXPECT_EQ(new_texts(), strings({IDS_LABEL_RENAMED, IDS_LABEL_RENAMED}));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"refresh", "refresh"}));

    // mtools shows the label padded to its eleven characters.
    EXPECT_EQ(fat_label_after_unmount(), " Volume label is RENAMED    \n");
    EXPECT_EQ(ntfs_label_after_unmount(), "Renamed NTFS\n");
}

// The label goes to the file system as typed: an empty one clears it, a refused one says 239
// and the dialog still closes, without a refresh.
TEST_F(DriveDialogs, RenameClearsWithAnEmptyLabelAndReportsARefusedOne)
{
    struct Case {
        const char *label;
        UINT message;
        size_t refreshes;
    };
    // The order matters: the refused labels come first and the empty one last, so the final
    // reading shows the label cleared. TWELVE CHARS is one character over FAT's eleven.
    const Case cases[] = {
        {"TWELVE CHARS", IDS_LABEL_RENAME_FAILED, 0},
        {"BAD*NAME", IDS_LABEL_RENAME_FAILED, 0},
        {"", IDS_LABEL_RENAMED, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The recorder is shared by the rounds, so it is emptied to count one round's refreshes;
        // new_texts needs no such reset.
        view.calls.clear();
        CRenameDlg rename(client);
        rename.SetViewCalls(&view);
        run_dialog(rename, {choose(IDC_RENAME_DRIVE, "F:\\"), type(IDC_NEW_LABEL, c.label), press(IDOK)}, true);
        EXPECT_EQ(new_texts(), strings({c.message}));
        EXPECT_EQ(view.calls.size(), c.refreshes);
    }
    // Read once after the loop, because the helper unmounts the F: that each round needs.
    EXPECT_EQ(fat_label_after_unmount(), " Volume has no label\n");
}

// Bad labels over both file systems' rules: refused with 239 and the label left as it was, or
// accepted and read back from the volume as typed.
TEST_F(DriveDialogs, RenameRefusesWhatEachFileSystemForbidsAndKeepsTheRestAsTyped)
{
    struct Case {
        const char *what;
        const char *root;
        std::string label;
        bool refused;
    };
    // The literals are split after \x01 and \x9F because a hex escape takes in every hex digit
    // that follows, and B and e are hex digits. The 33 and 32 letter labels stand on either side
    // of the NTFS limit.
    const Case cases[] = {
        {"FAT: control characters", "F:\\", "A\x01" "B", true},
        {"FAT: a path's dots", "F:\\", "..", true},
        {"FAT: a path", "F:\\", "C:\\X", true},
        {"FAT: eleven characters", "F:\\", "ELEVENCHARS", false},
        {"NTFS: longer than 32 characters", "G:\\", std::string(33, 'n'), true},
        {"NTFS: 32 characters", "G:\\", std::string(32, 'n'), false},
        {"NTFS: letters beyond ASCII", "G:\\", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", false},
        {"NTFS: blanks inside", "G:\\", "two  blanks", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew each round, since an accepted label becomes the one that a later refusal must
        // leave in place.
        std::string before = machine::testing::volume_information(c.root).label;
        CRenameDlg rename(client);
        rename.SetViewCalls(&view);
        run_dialog(rename, {choose(IDC_RENAME_DRIVE, c.root), type(IDC_NEW_LABEL, c.label), press(IDOK)}, true);
        // The choice is made at run time, so the cast avoids a narrowing conversion inside the
        // braces.
        EXPECT_EQ(new_texts(), strings({static_cast<UINT>(c.refused ? IDS_LABEL_RENAME_FAILED : IDS_LABEL_RENAMED)}));
        EXPECT_EQ(machine::testing::volume_information(c.root).label, c.refused ? before : c.label);
    }
}

TEST_F(DriveDialogs, RenameWithNoMountedDriveSays176AndStaysOpen)
{
    ASSERT_TRUE(client.Unmount("F:\\", 1));
    ASSERT_TRUE(client.Unmount("G:\\", 1));
    // The placeholder shows that the step ran: an initially empty list would pass the check below
    // even if the combo box had never been read.
    std::vector<std::string> offered{"unread"};
    CRenameDlg rename(client);
    // OK leaves this dialog open, so closes_itself stays false and the appended Cancel ends it.
    run_dialog(rename, {[&](HWND d) { offered = combo_entries(d, IDC_RENAME_DRIVE); }, type(IDC_NEW_LABEL, "X"),
                        press(IDOK)});
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(new_texts(), strings({IDS_SELECT_TARGET_DRIVE}));
}

} // namespace
} // namespace app::testing
