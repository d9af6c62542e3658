// The creation wizard on a running machine with the driver: removable sticks and fixed disks
// plugged as images, the wizard run modally on the test's thread under the Qt backing, and a
// person on a thread of their own who works its pages through the input path, answers its
// message boxes from a script and keeps a picture of each page.
#pragma once

#include "OnAMachineForTheDataFiles.h"
#include "VolumeImages.h"

#include "app/DlgCryptVolWizard.h"
#include "app/resource.h"
#include "engine/ActivityLog.h"
#include "engine/PasswordStore.h"
#include "engine/VolumeStore.h"
#include "ui/driver/Driver.h"
#include "ui/qt/WindowBacking.h"

#include <afxwin.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace app::testing {

// Where the pages' pictures go: KORVANA_PICTURES when set, else the test's temporary folder.
inline std::filesystem::path wizard_picture_path(const std::string &name)
{
    const char *folder = std::getenv("KORVANA_PICTURES");
    return std::filesystem::path(folder ? folder : ::testing::TempDir()) / (name + ".png");
}

class CreationWizard : public engine::testing::OnAMachineForTheDataFiles {
protected:
    // Big enough that the program's files and a container both fit on the stick.
    static constexpr std::uint64_t stand_in_program_bytes = 200 * 1024;

    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "app_wizard_tests";
        static char *argv[] = {name, nullptr};
        static bool started = (ui::qt::use_qt_backing(argc, argv), true);
        ASSERT_TRUE(started);
        OnAMachineForTheDataFiles::SetUp();
        place_driver(KORVDRV_IMAGE);
        std::ofstream(machine.c_drive("Korvana/Korvana.exe"), std::ios::binary)
            << std::string(stand_in_program_bytes, 'P');
        ASSERT_TRUE(client.Open());
        store.SetDriverClient(&client);
        store.Load();
        client.SetVolumeStore(&store);
        win32::ui::MessageSink::instance().clear();
        // A box the test does not answer takes its default button instead of waiting for a
        // person under the backing.
        win32::ui::MessageSink::instance().show_boxes(false);
    }
    void TearDown() override
    {
        win32::ui::MessageSink::instance().show_boxes(std::nullopt);
        client.Close();
        CWnd::DeleteTempMap();
        OnAMachineForTheDataFiles::TearDown();
    }

    // A stick of one FAT32 partition, or a blank one with no file system; its drive root.
    std::string plug_stick(bool formatted, bool removable = true)
    {
        std::filesystem::path image = machine.layout().root / ("disks/stick" + std::to_string(plugged++) + ".img");
        std::filesystem::create_directories(image.parent_path());
        if (formatted)
            machine::testing::write_fat_partition_image(image, "-F 32 -n STICK");
        else
            machine::testing::write_partitioned_image(image);
        return plug_image(image, removable);
    }

    // Plugs a disk image; the root of the drive it brought.
    std::string plug_image(const std::filesystem::path &image, bool removable = true)
    {
        auto before = drive_letters();
        auto number = kernel().attach_disk(image.string(), {.removable = removable});
        EXPECT_TRUE(number.ok());
        images.push_back(image);
        disks.push_back(number.ok() ? number.value() : 0);
        for (char letter : drive_letters())
            if (before.find(letter) == std::string::npos)
                return {letter, ':', '\\'};
        ADD_FAILURE() << "the plugged image brought no drive";
        return "?:\\";
    }

    // The wizard run up to its parameters page on the stick at `root`.
    void walk_to_parameters(const std::string &root)
    {
        sheet = FindSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(driver.settle(sheet));
        ASSERT_TRUE(choose_drive(root));
        ASSERT_TRUE(press(ID_WIZNEXT));
        ASSERT_TRUE(press(ID_WIZNEXT));
        ASSERT_EQ(page_template(), IDD_WIZ_PARAMETERS);
    }

    // The wizard run up to its password page on the stick at `root`.
    void walk_to_password(const std::string &root)
    {
        walk_to_parameters(root);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(press(ID_WIZNEXT));
        ASSERT_EQ(page_template(), IDD_WIZ_PASSWORD);
    }

    std::string drive_letters()
    {
        std::string letters;
        for (const auto &drive : kernel().list_drives())
            letters += static_cast<char>(drive.letter);
        return letters;
    }

    // Runs the wizard as the Create command does; `person` works it from a thread of its own
    // and cancels it if it is still open once done. `after_close` looks at what is left while
    // the sheet and its pages still exist.
    void run_wizard(const std::function<void()> &person, const std::function<void()> &after_close = {})
    {
        HBITMAP watermark = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_WIZ_WATERMARK));
        HBITMAP header = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_DIALOG_BACKGROUND));
        CWizardServices services{&client, &store, &log};
        {
            CDlgCryptVolWizard wizard(NULL, 0, watermark, NULL, header, services);
            wizard.StartDynamicDetection("", 2134);
            running = &wizard;
            std::thread beside([&] {
                person();
                HWND left = FindSheet(0);
                if (left)
                    PostMessageA(left, WM_COMMAND, IDCANCEL, 0);
            });
            wizard.DoModal();
            beside.join();
            if (after_close)
                after_close();
            running = nullptr;
        }
        DeleteObject(watermark);
        DeleteObject(header);
    }

    // The wizard's window, waiting up to `patience` ms for it.
    HWND FindSheet(DWORD patience = ui::driver::Driver::default_patience) const
    {
        ui::driver::WindowQuery query;
        query.title = "Korvana";
        return ui::driver::Driver(patience).window(query);
    }
    HWND page() const { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
    HWND page_item(int id) const { return GetDlgItem(page(), id); }
    std::string page_text(int id) const { return driver.state(page_item(id)).text; }
    bool sheet_button_enabled(int id) const { return IsWindowEnabled(GetDlgItem(sheet, id)) != 0; }
    bool sheet_button_visible(int id) const { return driver.state(GetDlgItem(sheet, id)).visible; }

    // The template of the page shown, known by a control only it has: where the person stands.
    UINT page_template() const
    {
        static const std::pair<UINT, int> markers[] = {{IDD_DYN_DETECT, IDC_DYN_DRIVE_LIST},
                                                        {IDD_DYN_TYPE, IDC_AVAILABLE_SIZE},
                                                        {IDD_WIZ_PARAMETERS, IDC_CIPHER},
                                                        {IDD_WIZ_PASSWORD, IDC_NEW_PASSWORD},
                                                        {IDD_WIZ_CONFIRM, IDC_CONFIRM_KIND}};
        HWND shown = page();
        for (const auto &[id, marker] : markers)
            if (shown && GetDlgItem(shown, marker) != nullptr)
                return id;
        return 0;
    }

    bool press(int button) const { return driver.click(GetDlgItem(sheet, button)); }

    // The rows of the drive list, column 0.
    std::vector<std::string> drive_rows() const
    {
        HWND list = page_item(IDC_DYN_DRIVE_LIST);
        std::vector<std::string> rows;
        int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; row++) {
            char text[128] = {};
            LVITEMA item{};
            item.iSubItem = 0;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
            rows.push_back(text);
        }
        return rows;
    }

    // Clicks the row of the drive list whose text ends with "(ROOT)".
    bool choose_drive(const std::string &root) const
    {
        std::vector<std::string> rows = drive_rows();
        for (int row = 0; row < static_cast<int>(rows.size()); row++) {
            const std::string tail = "(" + root + ")";
            if (rows[row].size() < tail.size() || rows[row].compare(rows[row].size() - tail.size(), tail.size(), tail))
                continue;
            HWND list = page_item(IDC_DYN_DRIVE_LIST);
            RECT bounds{};
            bounds.left = LVIR_BOUNDS;
            SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
            return driver.click_at(list, POINT{bounds.left + 20, (bounds.top + bounds.bottom) / 2});
        }
        return false;
    }

    bool type_into(int id, std::string_view text) const
    {
        return driver.click(page_item(id)) && driver.type(sheet, text);
    }

    // Waits, without a deadline of its own, until the wizard has closed (the test's timeout
    // guards a wizard that never does).
    void wait_until_closed() const
    {
        while (IsWindow(sheet))
            Sleep(20);
    }

    void snapshot(const std::string &name) const
    {
        std::filesystem::path path = wizard_picture_path(name);
        std::filesystem::remove(path);
        EXPECT_TRUE(driver.snapshot(sheet, path.string())) << name;
    }

    // From the first page to the confirmation page with the stick at `root` and `password`.
    void walk_to_confirmation(const std::string &root, std::string_view password)
    {
        walk_to_password(root);
        ASSERT_TRUE(type_into(IDC_NEW_PASSWORD, password));
        ASSERT_TRUE(type_into(IDC_CONFIRM_PASSWORD, password));
        ASSERT_TRUE(press(ID_WIZNEXT));
        ASSERT_EQ(page_template(), IDD_WIZ_CONFIRM);
    }

    static std::vector<std::string> box_texts()
    {
        std::vector<std::string> texts;
        for (const auto &box : win32::ui::MessageSink::instance().shown())
            texts.push_back(box.text);
        return texts;
    }
    static std::string text_of(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text.GetString();
    }

    // A file of the machine, read through its drives.
    static std::string machine_file(const std::string &path)
    {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return "<missing>";
        std::string content;
        char chunk[65536];
        DWORD got = 0;
        while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
            content.append(chunk, got);
        CloseHandle(file);
        return content;
    }

    CDriverClient client;
    CVolumeStore store;
    CPasswordStore passwords;
    CActivityLog log{passwords};
    ui::driver::Driver driver;
    HWND sheet = nullptr;
    // The wizard while run_wizard runs it; it outlives the person's steps.
    CDlgCryptVolWizard *running = nullptr;
    int plugged = 0;
    std::vector<std::filesystem::path> images;
    std::vector<ULONG> disks;
};

} // namespace app::testing
