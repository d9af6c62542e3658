// The wizard's Start: the stick prepared to carry the program, the container created, saved and
// mounted, as the drive shows it afterwards and as tools that know nothing of the program read
// it; and a Stop in the middle of the creation.
#include "MemorySearch.h"
#include "WizardFixture.h"

#include "base/Wipe.h"
#include "engine/Globals.h"

#include <unistd.h>

#include <random>
#include <set>
#include <sstream>

namespace app::testing {
namespace {

using machine::testing::run;
using machine::testing::tool;

constexpr const char *password = "Stick2Secret";

class WizardCreation : public CreationWizard {
protected:
    // The stick's bytes as a file of its own, for tools that take no offset.
    std::filesystem::path stick_partition() const { return machine::testing::extract_partition(images.back()); }

    // A file of the unplugged stick, copied out by mtools.
    std::filesystem::path copied_from_stick(const std::filesystem::path &partition, const std::string &name) const
    {
        std::filesystem::path out = machine.layout().root / ("out-" + name);
        std::filesystem::remove(out);
        auto copied = run(tool("mcopy -n -i '" + partition.string() + "' ::" + name + " '" + out.string() + "'"));
        EXPECT_EQ(copied.exit_code, 0) << copied.output;
        return out;
    }

    // Start pressed on the confirmation page; the person waits until the wizard has closed.
    void create_on(const std::string &stick)
    {
        run_wizard([&] {
            walk_to_confirmation(stick, password);
            ASSERT_TRUE(press(ID_WIZFINISH));
            wait_until_closed();
        });
    }

    // Start pressed, and the person waits until the header is written (the bar has moved past
    // its start) and the fill follows: the moment a stop meets a creation in its middle.
    void start_and_wait_for_the_fill(const std::string &stick)
    {
        walk_to_confirmation(stick, password);
        start_and_wait_for_the_fill();
    }
    void start_and_wait_for_the_fill()
    {
        ASSERT_TRUE(press(ID_WIZFINISH));
        HWND progress = page_item(IDC_CREATION_PROGRESS);
        while (IsWindow(sheet) && SendMessageA(progress, PBM_GETPOS, 0, 0) < 3)
            Sleep(1);
        ASSERT_TRUE(IsWindow(sheet)) << "the creation ended before it could be stopped";
    }

    // Cancel pressed and its question left up for the person: the creation stands at its next
    // write until the question is answered. The question's window.
    HWND cancel_and_leave_the_question_up()
    {
        win32::ui::MessageSink::instance().show_boxes(true);
        EXPECT_TRUE(press(IDCANCEL));
        ui::driver::WindowQuery query;
        query.class_name = "#32770";
        HWND box = nullptr;
        for (int waited = 0; waited < 500 && box == nullptr; waited++) {
            HWND top = driver.window(query);
            if (top != sheet && GetDlgItem(top, IDYES) != nullptr)
                box = top;
            else
                Sleep(10);
        }
        win32::ui::MessageSink::instance().show_boxes(false);
        EXPECT_NE(box, nullptr) << "the cancel question is up";
        return box;
    }
};

TEST_F(WizardCreation, StartPreparesTheStickAndLeavesTheContainerMountedWithItsPassword)
{
    std::string stick = plug_stick(true);
    // With the log protected, creations are recorded.
    ASSERT_TRUE(log.Load());
    ASSERT_TRUE(passwords.SetLogPassword("log password"));
    log.SetMode(1);
    create_on(stick);

    std::vector<std::string> boxes = box_texts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(text_of(IDS_VOLUME_CREATED), 0), 0u) << boxes[0];
    std::string container = stick + "dyndtc.qvd";
    ASSERT_TRUE(client.LoadMountList());
    int drive = client.FindVolumeDrive(container.c_str());
    ASSERT_GE(drive, 0) << "the new volume is mounted";
    std::string mounted = {static_cast<char>('A' + drive), ':', '\\'};
    EXPECT_NE(boxes[0].find(text_of(IDS_SUMMARY_DRIVE) + mounted), std::string::npos) << boxes[0];
    EXPECT_TRUE(client.HasDynDetMarker(mounted.c_str())) << "the marker inside the new volume";
    EXPECT_EQ(machine::testing::volume_information(mounted).file_system.rfind("FAT", 0), 0u);
    EXPECT_FALSE(store.Contains(container.c_str())) << "AutoSave is off";

    EXPECT_EQ(machine_file(stick + "Korvana.exe"), std::string(stand_in_program_bytes, 'P'));
    EXPECT_EQ(machine_file(stick + "autorun.inf"),
              "[autorun]\r\n"
              "open=Korvana.exe /loadremovable dyndtc.qvd\r\n"
              "shell=mount\r\n"
              "action=Mount Korvana Volume\r\n"
              " shell\\mount\\command=Korvana.exe /loadremovable dyndtc.qvd\r\n"
              "shell\\mount=Korvana Mount\r\n"
              "shell\\unmount\\command=Korvana.exe /unloadremovable \r\n"
              "shell\\unmount=Korvana Unmount");
    for (const char *hidden : {"Korvana.exe", "Korvdrv.sys"})
        EXPECT_EQ(GetFileAttributesA((stick + hidden).c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
                  static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY))
            << hidden;
    ASSERT_EQ(log.GetLines().GetSize(), 1);
    EXPECT_NE(std::string(log.GetLines()[0].GetString()).find("\"" + stick + "\""), std::string::npos)
        << "the record names the drive the page showed";

    // Unmounted and unplugged, the stick is read by the outside tools alone.
    ASSERT_TRUE(client.Unmount(mounted.c_str(), 1, NULL));
    ASSERT_EQ(kernel().detach_disk(disks.back(), false), STATUS_SUCCESS);
    std::filesystem::path partition = stick_partition();
    auto checked = run(tool("fsck.fat -n '" + partition.string() + "'"));
    EXPECT_EQ(checked.exit_code, 0) << checked.output;
    for (const char *link : {"Mount.lnk", "Unmount.lnk"}) {
        auto info = run("lnkinfo '" + copied_from_stick(partition, link).string() + "'");
        EXPECT_EQ(info.exit_code, 0) << info.output;
        EXPECT_NE(info.output.find("Korvana.exe"), std::string::npos) << link << info.output;
        EXPECT_NE(info.output.find(std::string(link) == "Mount.lnk" ? "/loadremovable dyndtc.qvd"
                                                                    : "//unloadremovable"),
                  std::string::npos)
            << link << info.output;
    }

    // The container decrypted with the crypto library alone holds a FAT that fsck.fat passes and
    // mtools reads.
    std::filesystem::path plain = machine.layout().root / "plain.img";
    auto decrypted = run(std::string(DECRYPT_VOLUME_PROGRAM) + " '" + copied_from_stick(partition, "dyndtc.qvd").string() +
                         "' '" + password + "' '" + plain.string() + "' all");
    ASSERT_EQ(decrypted.exit_code, 0) << decrypted.output;
    auto fsck = run(tool("fsck.fat -n '" + plain.string() + "'"));
    EXPECT_NE(fsck.exit_code, 4) << fsck.output;
    EXPECT_EQ(fsck.output.find("corrupt"), std::string::npos) << fsck.output;
    auto listing = run(tool("mdir -a -i '" + plain.string() + "' ::"));
    EXPECT_EQ(listing.exit_code, 0) << listing.output;
    EXPECT_NE(listing.output.find("DynDet"), std::string::npos) << listing.output;
}

TEST_F(WizardCreation, StopDuringTheCreationRemovesThePartialContainer)
{
    std::string stick = plug_stick(true);
    CString typed;
    run_wizard([&] {
        start_and_wait_for_the_fill(stick);
        // Start took the page's own copy; nothing else keeps the password.
        EXPECT_TRUE(running->m_strPassword.IsEmpty());
        EXPECT_TRUE(running->m_VolPassword.m_strPassword.IsEmpty());
        EXPECT_TRUE(running->m_VolPassword.m_strConfirm.IsEmpty());
        // The question holds the creation at its next write, so the picture is of a creation in its
        // middle however long taking it lasts.
        HWND question = cancel_and_leave_the_question_up();
        ASSERT_NE(question, nullptr);
        snapshot("wizard-6-creating");
        ASSERT_TRUE(driver.click(GetDlgItem(question, IDYES)));
        wait_until_closed();
        EXPECT_TRUE(running->m_VolFormat.m_strPassword.IsEmpty()) << "the worker's copy went with it";
    });
    std::vector<std::string> boxes = box_texts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], text_of(IDS_CONFIRM_CANCEL_CREATE));
    for (const auto &box : boxes)
        EXPECT_EQ(box.rfind(text_of(IDS_VOLUME_CREATED), 0), std::string::npos) << "no summary after a stop";
    EXPECT_EQ(machine_file(stick + "dyndtc.qvd"), "<missing>");
    EXPECT_EQ(CreationFileHandle.load(), INVALID_HANDLE_VALUE) << "the target was closed";
    EXPECT_TRUE(log.GetLines().GetSize() == 0);
}

TEST_F(WizardCreation, TheWizardRunsAgainAfterAStopAndCreatesTheVolume)
{
    std::string stick = plug_stick(true);
    run_wizard([&] {
        start_and_wait_for_the_fill(stick);
        ASSERT_TRUE(press(IDCANCEL));
        wait_until_closed();
    });
    ASSERT_TRUE(client.LoadMountList());
    EXPECT_LT(client.FindVolumeDrive((stick + "dyndtc.qvd").c_str()), 0) << "the stop left no volume mounted";
    win32::ui::MessageSink::instance().clear();
    create_on(stick);
    ASSERT_TRUE(client.LoadMountList());
    EXPECT_GE(client.FindVolumeDrive((stick + "dyndtc.qvd").c_str()), 0) << "a run after the stop creates the volume";
}

// What a stop leaves in the process: the password typed into the pages (of which the sheet, the
// pages, the worker and the creation's key derivation each had a copy) is nowhere, in narrow
// characters or UTF-16, once the wizard has closed, while its objects still exist and after.
TEST_F(WizardCreation, AStopLeavesNoCopyOfThePasswordInTheProcess)
{
    // The wizard takes up to 40 letters and digits; the allocator keeps its list links in the
    // first bytes of a freed block, so the search looks for what follows them.
    constexpr std::size_t length = 40, untraced_head = 16;
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    char secret[length + 1] = {};
    base::testing::MaskedText traces;
    std::random_device random;
    for (std::size_t i = 0; i < length; i++) {
        secret[i] = alphabet[random() % (sizeof alphabet - 1)];
        if (i >= untraced_head)
            traces.append(secret[i]);
    }
    auto sightings = [&] { return base::testing::describe(base::testing::find_in_process(getpid(), traces.patterns())); };
    std::string stick = plug_stick(true);
    run_wizard([&] {
        walk_to_confirmation(stick, std::string_view(secret, length));
        base::wipe(secret, sizeof secret);
        EXPECT_NE(sightings(), "") << "the search sees the password where the sheet holds it";
        start_and_wait_for_the_fill();
        ASSERT_TRUE(press(IDCANCEL));
        wait_until_closed();
    }, [&] { EXPECT_EQ(sightings(), "") << "in the closed sheet's objects"; });
    EXPECT_EQ(machine_file(stick + "dyndtc.qvd"), "<missing>");
    EXPECT_EQ(sightings(), "");
}

// The key material of the volume being created, from the header of the partial container on
// the stick's image `medium` (as mtools names it): the creation writes the header before the
// fill, and the helper beside the test opens it with the password. Each secret is kept masked,
// by its last bytes only: the allocator's links overwrite the head of a freed block.
std::vector<base::testing::MaskedPattern> creation_key_traces(const std::string &medium,
                                                              const std::filesystem::path &header)
{
    constexpr std::size_t traced_tail = 16;
    std::filesystem::remove(header);
    auto copied = run(tool("mtype -i '" + medium + "' ::dyndtc.qvd | head -c 512 > '" + header.string() + "'"));
    EXPECT_EQ(copied.exit_code, 0) << copied.output;
    auto keys = run(std::string(VOLUME_KEYS_PROGRAM) + " '" + header.string() + "' '" + password + "'");
    EXPECT_EQ(keys.exit_code, 0) << keys.output;
    std::vector<base::testing::MaskedPattern> traces;
    std::istringstream lines(keys.output);
    std::string name, hex;
    while (lines >> name >> hex) {
        EXPECT_GE(hex.size(), 2 * traced_tail) << name;
        base::testing::MaskedPattern trace(name);
        for (std::size_t at = hex.size() - 2 * traced_tail; at + 1 < hex.size(); at += 2)
            trace.append(static_cast<unsigned char>(std::stoul(hex.substr(at, 2), nullptr, 16)));
        traces.push_back(trace);
    }
    EXPECT_EQ(traces.size(), 4u) << keys.output;
    return traces;
}

// What a stop leaves of the volume's keys: the header's key and IV seed derived from the
// password, and the volume's data key and IV seed, are nowhere once the wizard has closed, while
// its objects still exist and after. The quick format's zero fill keeps the data keys to the
// end, so the search must see them while the question holds it; the full format's random fill
// has put a throwaway key in their place before it starts. The stick is large enough that the
// creation is still filling when the person presses Cancel.
TEST_F(WizardCreation, AStopLeavesNoCopyOfTheVolumeKeysInTheProcess)
{
    const struct {
        const char *file_system;
        std::vector<std::string> held_during_the_fill;
    } cases[] = {
        {"Quick FAT", {"iv-seed", "data-key"}},
        {"FAT", {}},
    };
    constexpr unsigned stick_kib = 1u << 20;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file_system);
        std::string name = "disks/large";
        name += std::to_string(images.size());
        std::filesystem::path image = machine.layout().root / (name + ".img");
        std::filesystem::create_directories(image.parent_path());
        std::string format = "mkfs.fat -F 32 -n LARGE -C '";
        format += image.string();
        format += "' ";
        format += std::to_string(stick_kib);
        auto made = run(tool(format));
        ASSERT_EQ(made.exit_code, 0) << made.output;
        std::string stick = plug_image(image);
        std::vector<base::testing::MaskedPattern> traces;
        auto sightings = [&] { return base::testing::find_in_process(getpid(), traces); };
        auto described = [&] { return base::testing::describe(sightings()); };
        run_wizard([&] {
            walk_to_parameters(stick);
            ASSERT_TRUE(driver.choose(page_item(IDC_FILE_SYSTEM), c.file_system));
            ASSERT_TRUE(press(ID_WIZNEXT));
            ASSERT_TRUE(type_into(IDC_NEW_PASSWORD, password));
            ASSERT_TRUE(type_into(IDC_CONFIRM_PASSWORD, password));
            ASSERT_TRUE(press(ID_WIZNEXT));
            start_and_wait_for_the_fill();
            HWND question = cancel_and_leave_the_question_up();
            traces = creation_key_traces(image.string(), machine.layout().root / "header.bin");
            ASSERT_EQ(traces.size(), 4u);
            std::set<std::string> seen;
            for (const auto &sighting : sightings())
                seen.insert(sighting.form);
            EXPECT_EQ(seen, std::set<std::string>(c.held_during_the_fill.begin(), c.held_during_the_fill.end()))
                << described();
            ASSERT_TRUE(driver.click(GetDlgItem(question, IDYES)));
            wait_until_closed();
        }, [&] { EXPECT_EQ(described(), "") << "in the closed sheet's objects"; });
        EXPECT_EQ(machine_file(stick + "dyndtc.qvd"), "<missing>");
        EXPECT_EQ(described(), "");
    }
}

// No to the cancel question lets the held creation go on from where it stood.
TEST_F(WizardCreation, CancelAnsweredNoResumesTheCreationWhichEndsWithItsSummary)
{
    std::string stick = plug_stick(true);
    run_wizard([&] {
        start_and_wait_for_the_fill(stick);
        win32::ui::MessageSink::instance().script_answers({IDNO});
        ASSERT_TRUE(press(IDCANCEL));
        wait_until_closed();
    });
    std::vector<std::string> boxes = box_texts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], text_of(IDS_CONFIRM_CANCEL_CREATE));
    EXPECT_EQ(boxes[1].rfind(text_of(IDS_VOLUME_CREATED), 0), 0u) << boxes[1];
    ASSERT_TRUE(client.LoadMountList());
    EXPECT_GE(client.FindVolumeDrive((stick + "dyndtc.qvd").c_str()), 0);
}

// A FAT file ends below 4 GiB: on a FAT32 stick with more room the container stops there.
TEST_F(WizardCreation, OnAFatStickTheContainerIsCappedAtTheLargestFatFile)
{
    std::filesystem::path image = machine.layout().root / "disks/big.img";
    std::filesystem::create_directories(image.parent_path());
    auto made = run(tool("mkfs.fat -F 32 -n BIG -C '" + image.string() + "' " + std::to_string(5ull << 20)));
    ASSERT_EQ(made.exit_code, 0) << made.output;
    std::string stick = plug_image(image);
    run_wizard([&] {
        walk_to_parameters(stick);
        EXPECT_EQ(page_text(IDC_VOLUME_SIZE), "4095");
    });
}

TEST(CreationProgressTexts, SpeedAndTimeLeftAreWrittenAsThePageShowsThem)
{
    struct Case {
        WPARAM value;
        const char *speed;
        const char *time_left;
    } cases[] = {
        {3725, "3.64 MB/Sec", "01:02:05"},
        {2097152, "2.00 GB/Sec", "582:32:32"},
        {512, "0.50 MB/Sec", "00:08:32"},
        {0, "0.00 MB/Sec", "00:00:00"},
        {1048576, "1024.00 MB/Sec", "291:16:16"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(std::string(CreationSpeedText(c.value).GetString()), c.speed) << c.value;
        EXPECT_EQ(std::string(CreationTimeLeftText(c.value).GetString()), c.time_left) << c.value;
    }
}

} // namespace
} // namespace app::testing
