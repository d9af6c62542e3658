// The creation wizard's pages worked by a person: what each page offers on arrival, the
// refusals that keep the person on a page, and Back and Next keeping what was chosen.
#include "CutOffTexts.h"
#include "WizardFixture.h"

namespace app::testing {
namespace {

// The program's stand-in and the driver, rounded down to MiB, and the 3 MiB kept beside them.
constexpr int program_room_mb = 3;

// The tests plug their drives first, then hand run_wizard a lambda that plays the person on a
// second thread while the wizard's modal loop holds the test's own. A failed ASSERT in the lambda
// ends only the person's steps; run_wizard then cancels a sheet still open and returns, so the
// checks after it run in either case. Those checks see the finished state, because the person's
// thread has been joined by then.
class WizardPages : public CreationWizard {
protected:
    // The container size the type page offers on `root`: the free MiB less the program's room.
    long expected_size_mb(const std::string &root)
    {
        ULARGE_INTEGER free{}, total{}, all{};
        EXPECT_TRUE(GetDiskFreeSpaceExA(root.c_str(), &free, &total, &all));
        std::uint64_t program = std::filesystem::file_size(machine.c_drive("Korvana/Korvana.exe")) +
                                std::filesystem::file_size(machine.c_drive("Korvana/Korvdrv.sys"));
        // Each amount is rounded down on its own before the subtraction: 100.2 MiB free and 1.5
        // MiB of program give 100 - 1 - 3 = 96, whereas rounding the difference would give 95. The
        // casts to long let a stick that is too small give a negative number instead of a huge
        // unsigned one.
        return static_cast<long>(free.QuadPart / (1 << 20)) - static_cast<long>(program / (1 << 20)) - program_room_mb;
    }
};

TEST_F(WizardPages, TheFirstPageListsRemovableSticksOnlyAndKeepsThePersonUntilOneIsChosen)
{
    // Both images are made alike, FAT32 with the same label, so the removable flag is what must
    // keep the first one off the list.
    std::string fixed = plug_stick(true, false);
    std::string stick = plug_stick(true);
    run_wizard([&] {
        // The person's thread starts before DoModal has put up the window, so FindSheet has to
        // wait for it. The fixture's helpers all work on this handle, which is why it is set and
        // checked before anything else.
        sheet = FindSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(driver.settle(sheet));
        EXPECT_EQ(page_template(), IDD_DYN_DETECT);
        std::vector<std::string> rows = drive_rows();
        // Looks for the root in its parentheses, such as "(E:\)", anywhere in a row, so a label in
        // front of it does not matter. It searches the rows read above and does not ask the list
        // again.
        auto listed = [&](const std::string &root) {
            for (const auto &row : rows)
                if (row.find("(" + root + ")") != std::string::npos)
                    return true;
            return false;
        };
        EXPECT_TRUE(listed(stick)) << "the removable stick";
        EXPECT_FALSE(listed(fixed)) << "a fixed disk is no Vavudiv Evavezura drive";
        EXPECT_FALSE(listed("C:\\"));
        EXPECT_FALSE(sheet_button_enabled(ID_WIZBACK));
        EXPECT_TRUE(sheet_button_enabled(ID_WIZNEXT));
        snapshot("wizard-1-drive");

        // Nothing chosen, then the "Removable Device" heading: neither is a drive.
        ASSERT_TRUE(press(ID_WIZNEXT));
        EXPECT_EQ(page_template(), IDD_DYN_DETECT);
        // Comparing the whole list means that a second box fails the test as surely as none at
        // all.
        EXPECT_EQ(box_texts(), std::vector<std::string>{text_of(IDS_SELECT_DRIVE_FROM_LIST)});

        ASSERT_TRUE(choose_drive(stick));
        ASSERT_TRUE(press(ID_WIZNEXT));
        EXPECT_EQ(page_template(), IDD_DYN_TYPE);
    });
}

TEST_F(WizardPages, EachPageSetsItsButtonsAndBackAndNextKeepTheChoices)
{
    std::string stick = plug_stick(true);
    // Measured before the wizard opens, and compared as text on both the parameters and the
    // confirmation page. It holds for the whole walk as long as nothing is written to the stick
    // before Start.
    long size_mb = expected_size_mb(stick);
    run_wizard([&] {
        sheet = FindSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(driver.settle(sheet));
        ASSERT_TRUE(choose_drive(stick));
        ASSERT_TRUE(press(ID_WIZNEXT));

        ASSERT_EQ(page_template(), IDD_DYN_TYPE);
        EXPECT_TRUE(sheet_button_enabled(ID_WIZBACK));
        // This choice is made on arrival. walk_to_parameters relies on it, as it presses Next on
        // this page without touching anything.
        EXPECT_EQ(driver.state(page_item(IDC_AVAILABLE_SIZE)).check, BST_CHECKED);
        EXPECT_FALSE(driver.state(page_item(IDC_FULL_DRIVE_SIZE)).enabled);
        EXPECT_FALSE(driver.state(page_item(IDC_FORMATTING_NOTE)).visible);
        snapshot("wizard-2-type");
        ASSERT_TRUE(press(ID_WIZNEXT));

        ASSERT_EQ(page_template(), IDD_WIZ_PARAMETERS);
        EXPECT_TRUE(sheet_button_enabled(ID_WIZBACK)) << "the stick was not formatted";
        EXPECT_EQ(page_text(IDC_VOLUME_SIZE), std::to_string(size_mb));
        EXPECT_EQ(page_text(IDC_CIPHER), "Rijndael (AES)");
        EXPECT_EQ(page_text(IDC_CIPHER_DESCRIPTION), text_of(IDS_CIPHER_AES_INFO));
        EXPECT_EQ(page_text(IDC_FILE_SYSTEM), "Autoformat");
        // rfind with position 0 can match only at the start, so this is a prefix test: the label
        // and a space must lead, and the amount after them is left open.
        EXPECT_EQ(page_text(IDC_AVAILABLE_SPACE).rfind(text_of(IDS_AVAILABLE_SPACE) + " ", 0), 0u);
        // A cipher other than the one offered on arrival, so that a page which fell back to its
        // default after Back would be told apart from one that kept the choice.
        ASSERT_TRUE(driver.choose(page_item(IDC_CIPHER), "Two fish"));
        EXPECT_EQ(page_text(IDC_CIPHER_DESCRIPTION), text_of(IDS_CIPHER_TWOFISH_INFO));
        snapshot("wizard-3-parameters");
        ASSERT_TRUE(press(ID_WIZNEXT));

        ASSERT_EQ(page_template(), IDD_WIZ_PASSWORD);
        ASSERT_TRUE(type_into(IDC_NEW_PASSWORD, "Secret12"));
        // Only the first field is filled here, which Next would refuse as a mismatch. Back has to
        // leave without that check, and the empty box list at the end of the test confirms that it
        // raised no message.
        ASSERT_TRUE(press(ID_WIZBACK));
        ASSERT_EQ(page_template(), IDD_WIZ_PARAMETERS);
        EXPECT_EQ(page_text(IDC_CIPHER), "Two fish") << "Back keeps the cipher chosen";
        ASSERT_TRUE(press(ID_WIZNEXT));
        ASSERT_EQ(page_template(), IDD_WIZ_PASSWORD);
        EXPECT_EQ(page_text(IDC_NEW_PASSWORD), "") << "the fields are emptied on each arrival";
        ASSERT_TRUE(type_into(IDC_NEW_PASSWORD, "Secret12"));
        ASSERT_TRUE(type_into(IDC_CONFIRM_PASSWORD, "Secret12"));
        snapshot("wizard-4-password");
        ASSERT_TRUE(press(ID_WIZNEXT));

        ASSERT_EQ(page_template(), IDD_WIZ_CONFIRM);
        EXPECT_FALSE(sheet_button_enabled(ID_WIZBACK));
        EXPECT_EQ(driver.state(GetDlgItem(sheet, ID_WIZFINISH)).text, "Start");
        EXPECT_EQ(page_text(IDC_CONFIRM_KIND), "Vavudiv Evavezura");
        EXPECT_EQ(page_text(IDC_CONFIRM_SIZE), std::to_string(size_mb));
        EXPECT_EQ(page_text(IDC_CONFIRM_CIPHER), "Two fish");
        EXPECT_EQ(page_text(IDC_CONFIRM_SHORT_VOLUME), stick);
        EXPECT_EQ(page_text(IDC_CONFIRM_FILE_SYSTEM), "FAT") << "Autoformat below 2 GiB";
        EXPECT_FALSE(driver.state(page_item(IDC_CREATION_PROGRESS)).visible);
        snapshot("wizard-5-confirm");
    });
    // The sink is not cleared during this test, so this covers every page of the walk.
    EXPECT_TRUE(box_texts().empty());
    EXPECT_EQ(machine_file(stick + "dyndtc.qvd"), "<missing>") << "a cancel before Start creates nothing";
}

// Every text a page shows is read whole, the longest of the cipher descriptions included.
TEST_F(WizardPages, EveryPageShowsItsTextsWhole)
{
    std::string stick = plug_stick(true);
    run_wizard([&] {
        sheet = FindSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(driver.settle(sheet));
        // Compared with an empty list, not by its size, so that a failure prints the very texts
        // that were cut off.
        EXPECT_EQ(cut_off_texts(sheet), std::vector<std::string>{}) << "the drive page";
        ASSERT_TRUE(choose_drive(stick));
        ASSERT_TRUE(press(ID_WIZNEXT));
        EXPECT_EQ(cut_off_texts(sheet), std::vector<std::string>{}) << "the type page";
        ASSERT_TRUE(press(ID_WIZNEXT));
        // The AES entry is the one preselected on arrival, so it comes last: that way each turn of
        // the loop really changes the cipher and its description.
        for (const char *cipher : {"Two fish", "Blowfish", "Rijndael (AES)"}) {
            ASSERT_TRUE(driver.choose(page_item(IDC_CIPHER), cipher));
            EXPECT_EQ(cut_off_texts(sheet), std::vector<std::string>{}) << cipher;
        }
        ASSERT_TRUE(press(ID_WIZNEXT));
        EXPECT_EQ(cut_off_texts(sheet), std::vector<std::string>{}) << "the password page";
        ASSERT_TRUE(type_into(IDC_NEW_PASSWORD, "Secret12"));
        ASSERT_TRUE(type_into(IDC_CONFIRM_PASSWORD, "Secret12"));
        ASSERT_TRUE(press(ID_WIZNEXT));
        ASSERT_EQ(page_template(), IDD_WIZ_CONFIRM);
        EXPECT_EQ(cut_off_texts(sheet), std::vector<std::string>{}) << "the confirmation page";
    });
}

TEST_F(WizardPages, ThePasswordPageRefusesWhatTheRulesForbidAndStays)
{
    std::string stick = plug_stick(true);
    // Each row breaks one rule. "abc12" is one short of six characters; the next two are long
    // enough and match their confirmation, so only the sign or the blank can be at fault; the last
    // shows that the comparison minds upper and lower case.
    struct Case {
        const char *password;
        const char *confirm;
        UINT refusal;
    } cases[] = {
        {"abc12", "abc12", IDS_PASSWORD_TOO_SHORT},
        {"abc123!", "abc123!", IDS_PASSWORD_BAD_CHARACTERS},
        {"abc 123", "abc 123", IDS_PASSWORD_BAD_CHARACTERS},
        {"abc123", "", IDS_PASSWORD_MISMATCH},
        {"abc123", "ABC123", IDS_PASSWORD_MISMATCH},
    };
    run_wizard([&] {
        walk_to_password(stick);
        for (const Case &c : cases) {
            win32::ui::MessageSink::instance().clear();
            ASSERT_TRUE(type_into(IDC_NEW_PASSWORD, c.password));
            ASSERT_TRUE(type_into(IDC_CONFIRM_PASSWORD, c.confirm));
            ASSERT_TRUE(press(ID_WIZNEXT));
            EXPECT_EQ(page_template(), IDD_WIZ_PASSWORD) << c.password;
            EXPECT_EQ(box_texts(), std::vector<std::string>{text_of(c.refusal)}) << c.password;
            EXPECT_EQ(page_text(IDC_NEW_PASSWORD), c.password) << "the entry stays for correcting";
            // Select all and clear, as a person does before typing again.
            SetDlgItemTextA(page(), IDC_NEW_PASSWORD, "");
            // The refused entry stays in the fields and type_into only clicks and types, so
            // without emptying both the next case would be added to the old text.
            SetDlgItemTextA(page(), IDC_CONFIRM_PASSWORD, "");
        }
        ASSERT_TRUE(type_into(IDC_NEW_PASSWORD, std::string(45, 'a')));
        EXPECT_EQ(page_text(IDC_NEW_PASSWORD).size(), 40u) << "the field takes 40 characters";
        SetDlgItemTextA(page(), IDC_NEW_PASSWORD, "");
        // The last refusal is still recorded, and the check for no boxes below would find it.
        win32::ui::MessageSink::instance().clear();
        ASSERT_TRUE(type_into(IDC_NEW_PASSWORD, "abc123"));
        ASSERT_TRUE(type_into(IDC_CONFIRM_PASSWORD, "abc123"));
        ASSERT_TRUE(press(ID_WIZNEXT));
        EXPECT_EQ(page_template(), IDD_WIZ_CONFIRM) << "six letters and digits are enough";
        EXPECT_TRUE(box_texts().empty());
    });
}

// Entries a keyboard does not type, set into the fields as a paste would: each is refused with
// the page's message (or the field's own length check), the person stays, and the sheet has no
// password yet.
TEST_F(WizardPages, ThePasswordPageRefusesPastedBlanksHighBytesControlsAndOverlongEntries)
{
    std::string stick = plug_stick(true);
    struct Case {
        const char *what;
        std::string entry;
        UINT refusal; // 0: the field's own length message
    };
    // The blanks, high bytes and control characters are seven or eight characters long, so the
    // length rule cannot be what refuses them. The control characters' literal is split in two
    // because a \x escape takes in all hex digits that follow: unsplit, "\x1B123" would be read as
    // a single character.
    const Case cases[] = {
        {"empty", "", IDS_PASSWORD_TOO_SHORT},
        {"blanks", "        ", IDS_PASSWORD_BAD_CHARACTERS},
        {"CP-1252 high bytes", "abc\xE4\xF6\xFC\x80", IDS_PASSWORD_BAD_CHARACTERS},
        {"control characters", "abc\x01\x1B" "123", IDS_PASSWORD_BAD_CHARACTERS},
        {"41 characters", std::string(41, 'a'), 0},
    };
    run_wizard([&] {
        walk_to_password(stick);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            win32::ui::MessageSink::instance().clear();
            // A limit on an edit field holds back typing but not text set by the program, which is
            // how 41 characters get into a field that takes 40 from the keyboard.
            SetDlgItemTextA(page(), IDC_NEW_PASSWORD, c.entry.c_str());
            SetDlgItemTextA(page(), IDC_CONFIRM_PASSWORD, c.entry.c_str());
            ASSERT_TRUE(press(ID_WIZNEXT));
            EXPECT_EQ(page_template(), IDD_WIZ_PASSWORD);
            std::vector<std::string> boxes = box_texts();
            // Must stop here on an empty list, since boxes[0] is read next. For the case with
            // refusal 0 this count is the only check on the message.
            ASSERT_EQ(boxes.size(), 1u);
            if (c.refusal != 0) {
                EXPECT_EQ(boxes[0], text_of(c.refusal));
            }
            // Reading the wizard from this thread works because run_wizard sets the pointer before
            // the thread starts and clears it only after joining it.
            EXPECT_TRUE(running->m_strPassword.IsEmpty()) << "the sheet took nothing";
        }
    });
}

// A stick of 20 MiB leaves a container below the 30 MiB NTFS needs.
TEST_F(WizardPages, TheParametersPageRefusesNtfsOnASmallVolumeAndAutoformatTakesFat)
{
    std::filesystem::path image = machine.layout().root / "disks/small.img";
    // plug_stick makes this folder for the other tests, but it is not called here.
    std::filesystem::create_directories(image.parent_path());
    // FAT16, because 20 MiB is only 40960 sectors of 512 bytes and FAT32 needs at least 65525
    // clusters.
    machine::testing::write_fat_partition_image(image, "-F 16 -n SMALL", 20 * 1024);
    std::string stick = plug_image(image);
    run_wizard([&] {
        walk_to_parameters(stick);
        ASSERT_LT(std::stoi(page_text(IDC_VOLUME_SIZE)), 30);
        // Clears the sink first, so that the boxes read after a call belong to that attempt alone.
        auto choose_and_go_on = [&](const char *file_system) {
            win32::ui::MessageSink::instance().clear();
            EXPECT_TRUE(driver.settle(sheet));
            EXPECT_TRUE(driver.choose(page_item(IDC_FILE_SYSTEM), file_system)) << file_system;
            EXPECT_TRUE(press(ID_WIZNEXT)) << file_system;
        };
        for (const char *ntfs : {"NTFS", "Quick NTFS"}) {
            choose_and_go_on(ntfs);
            EXPECT_EQ(page_template(), IDD_WIZ_PARAMETERS) << ntfs;
            EXPECT_EQ(box_texts(), std::vector<std::string>{text_of(IDS_NTFS_TOO_SMALL)}) << ntfs;
        }
        choose_and_go_on("Quick FAT");
        ASSERT_EQ(page_template(), IDD_WIZ_PASSWORD) << "quick FAT has no smallest size";
        ASSERT_TRUE(press(ID_WIZBACK));
        choose_and_go_on("Autoformat");
        ASSERT_EQ(page_template(), IDD_WIZ_PASSWORD);
        ASSERT_TRUE(type_into(IDC_NEW_PASSWORD, "abc123"));
        ASSERT_TRUE(type_into(IDC_CONFIRM_PASSWORD, "abc123"));
        ASSERT_TRUE(press(ID_WIZNEXT));
        EXPECT_EQ(page_text(IDC_CONFIRM_FILE_SYSTEM), "FAT") << "Autoformat names the file system it chose";
        EXPECT_TRUE(box_texts().empty());
    });
}

TEST_F(WizardPages, AStickWithoutAFileSystemIsFormattedOnceAgreedAndThereIsNoWayBackPastIt)
{
    std::string stick = plug_stick(false);
    run_wizard([&] {
        sheet = FindSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(driver.settle(sheet));
        std::vector<std::string> rows = drive_rows();
        // The whole row must equal the root in parentheses. choose_drive still finds it, since a
        // row that is nothing but the ending also ends with it.
        EXPECT_NE(std::find(rows.begin(), rows.end(), "(" + stick + ")"), rows.end()) << "listed without a label";
        ASSERT_TRUE(choose_drive(stick));
        ASSERT_TRUE(press(ID_WIZNEXT));
        ASSERT_EQ(page_template(), IDD_DYN_TYPE);

        win32::ui::MessageSink::instance().script_answers({IDCANCEL});
        ASSERT_TRUE(press(ID_WIZNEXT));
        EXPECT_EQ(page_template(), IDD_DYN_TYPE) << "Cancel to the format question stays";
        EXPECT_EQ(box_texts(), std::vector<std::string>{text_of(IDS_CONFIRM_FORMAT_DRIVE)});
        EXPECT_FALSE(machine::testing::volume_information(stick).ok);

        win32::ui::MessageSink::instance().clear();
        // No answer is scripted this time, so the question takes its default button, and that one
        // agrees to the format.
        ASSERT_TRUE(press(ID_WIZNEXT));
        EXPECT_EQ(box_texts(), std::vector<std::string>{text_of(IDS_CONFIRM_FORMAT_DRIVE)});
        ASSERT_EQ(page_template(), IDD_WIZ_PARAMETERS);
        EXPECT_TRUE(driver.state(GetDlgItem(sheet, ID_WIZNEXT)).enabled);
        EXPECT_FALSE(sheet_button_enabled(ID_WIZBACK)) << "the drive the first page chose is gone";
        EXPECT_GT(std::stoi(page_text(IDC_VOLUME_SIZE)), 0);
    });
    // Again a prefix test, so FAT16 and FAT32 pass alike.
    EXPECT_EQ(machine::testing::volume_information(stick).file_system.rfind("FAT", 0), 0u)
        << "the format stays after a cancel";
}

TEST_F(WizardPages, WithoutARemovableDriveTheFirstPageOffersFinishAloneAndASecondRunStartsFresh)
{
    run_wizard([&] {
        sheet = FindSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(driver.settle(sheet));
        EXPECT_EQ(drive_rows().size(), 2u) << "the two closing heading rows";
        EXPECT_EQ(box_texts(), std::vector<std::string>{text_of(IDS_NO_REMOVABLE_DRIVE)});
        // Hidden or disabled will do; the test fails only if Next could really be pressed.
        EXPECT_FALSE(sheet_button_visible(ID_WIZNEXT) && sheet_button_enabled(ID_WIZNEXT));
        ASSERT_TRUE(press(ID_WIZFINISH));
        // Without the wait, run_wizard could still find the closing sheet and post it a cancel.
        wait_until_closed();
    });
    std::string stick = plug_stick(true);
    // Drops the first run's message about the missing drive, which the check for no boxes below
    // would otherwise find.
    win32::ui::MessageSink::instance().clear();
    run_wizard([&] {
        sheet = FindSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(driver.settle(sheet));
        // The two heading rows and at least one drive.
        EXPECT_GE(drive_rows().size(), 3u) << "the list is filled afresh";
        EXPECT_TRUE(box_texts().empty());
    });
}

} // namespace
} // namespace app::testing
