// The panes on a running machine with the real driver: a window holding both, the program's
// profile, its saved-volume store and registered-drive list, and message boxes answered by script.
#pragma once

#include "OnAMachineForTheEngine.h"
#include "PartitionedDisk.h"

#include "app/DlgLeft.h"
#include "app/DlgRight.h"
#include "app/resource.h"
#include "engine/RegisteredDrives.h"
#include "engine/VolumeStore.h"

#include <afxwin.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace app::testing {

// Builds, for each test, a parent window holding the right pane's list and the left pane's tree,
// and reads the list back as plain strings that tests can compare. The right pane works on the
// base fixture's driver client and the store, and the left pane is handed the right one, so setup
// goes client, store, right, left, and teardown destroys left before right. Registered drives are
// kept in static members of RegisteredDriveList, so setup has to reset them. The disk helpers
// attach image files to the running machine and find the new drive by comparing drive masks.
constexpr const char *pane_password = "correct horse";

// One list row as text: the strings are columns 0 to 4 in order, while kind comes from the row's
// record keeping and has no column of its own.
struct ShownRow {
    std::string text;
    int kind;
    std::string type, size, status, cipher;
};

class Panes : public engine::testing::OnAMachineWithTheClient {
protected:
    void SetUp() override
    {
        OnAMachineWithTheClient::SetUp();
        app = std::make_unique<CWinApp>("Korvana");
        app->SetRegistryKey("Korvana");
        HKEY key = NULL;
        // Opens the key if it is already there, so setup works either way; only its existence is
        // wanted, and the handle is closed at once.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Korvana", 0, NULL, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, NULL, &key, NULL),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // These statics outlive the fixture object, so drives registered by one test would
        // otherwise still be listed in the next.
        RegisteredDriveList::Loaded = FALSE;
        RegisteredDriveList::Serials.RemoveAll();
        RegisteredDriveList::Names.RemoveAll();
        RegisteredDriveList::Load();
        store.SetDriverClient(&client);
        store.Load();
        // Registered once per process: a second RegisterClassA with the same name returns 0 and
        // would fail the assertion below from the second test on.
        static ATOM holder_class = [] {
            WNDCLASSA holder{};
            holder.lpfnWndProc = DefWindowProcA;
            holder.lpszClassName = "KorvanaPaneHolder";
            holder.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
            return RegisterClassA(&holder);
        }();
        ASSERT_NE(holder_class, 0);
        holder = CreateWindowExA(0, "KorvanaPaneHolder", "Korvana", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900,
                                 720, NULL, NULL, NULL, NULL);
        ASSERT_NE(holder, nullptr);
        right = std::make_unique<CDlgRight>(client, store);
        ASSERT_TRUE(right->Create(IDD_RIGHT_PANE, CWnd::FromHandle(holder)));
        left = std::make_unique<CDlgLeft>();
        left->SetRightPane(right.get());
        ASSERT_TRUE(left->Create(IDD_LEFT_PANE, CWnd::FromHandle(holder)));
        // Drops whatever boxes setup itself caused, so a test counts only its own.
        win32::ui::MessageSink::instance().clear();
    }
    void TearDown() override
    {
        // A failed assertion in SetUp still leads here, so each pane and the window may be
        // missing.
        if (left)
            left->DestroyWindow();
        if (right)
            right->DestroyWindow();
        left.reset();
        right.reset();
        if (holder)
            DestroyWindow(holder);
        // FromHandle made temporary wrappers for the holder; MFC clears them at idle time, which
        // these tests do not reach.
        CWnd::DeleteTempMap();
        app.reset();
        OnAMachineWithTheClient::TearDown();
    }

    std::vector<ShownRow> rows()
    {
        std::vector<ShownRow> shown;
        CECListCtrlEx &list = right->List();
        for (int i = 0; i < list.GetItemCount(); ++i) {
            auto cell = [&](int column) { return std::string(list.GetItemText(i, column).GetString()); };
            shown.push_back({cell(0), list.GetRowKind(i), cell(1), cell(2), cell(3), cell(4)});
        }
        return shown;
    }
    // Each heading is read through a 64-byte buffer, so a text over 63 characters would come back
    // cut.
    std::vector<std::string> headers()
    {
        std::vector<std::string> names;
        CHeaderCtrl *header = right->List().GetHeaderCtrl();
        for (int i = 0; i < header->GetItemCount(); ++i) {
            char text[64] = "";
            HDITEMA item{};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            header->GetItem(i, &item);
            names.push_back(text);
        }
        return names;
    }
    // Searches headings and separators too and returns the first match, or -1, which select_row
    // rejects.
    int row_of(const std::string &text)
    {
        auto shown = rows();
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].text == text)
                return static_cast<int>(i);
        return -1;
    }
    void select_row(int item)
    {
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_GE(item, 0);
        right->List().SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    static std::string text_of(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text.GetString();
    }

    // A removable disk with one FAT partition; the removable disk's root.
    std::string plug_removable_disk() { return plug_removable_disk_holding({}); }

    // A removable disk whose one partition holds the bytes of `volume` (none: it stays blank);
    // the root of the drive the partition brought.
    std::string plug_removable_disk_holding(const std::filesystem::path &volume)
    {
        std::filesystem::path image_path = machine.layout().disks() / "stick.img";
        constexpr uint32_t sectors = 8192;
        std::vector<char> contents;
        if (!volume.empty()) {
            std::ifstream in(volume, std::ios::binary);
            contents.assign(std::istreambuf_iterator<char>(in), {});
            // The partition has 8192 * 512 = 4194304 bytes: a 5000000-byte file is cut to that, a
            // 3000000-byte one keeps its length.
            contents.resize(std::min<std::size_t>(contents.size(), sectors * 512u));
        }
        using machine::testing::fat16_partition_type;
        machine::testing::write_one_partition_disk(image_path, 8u << 20, sectors, fat16_partition_type, contents.data(),
                                                   contents.size());
        DWORD before = GetLogicalDrives();
        EXPECT_TRUE(kernel().attach_disk(image_path.string(), {.removable = true}).ok());
        // Bit 0 stands for A:. With only C: before (binary 100) and 1100 afterwards, the new bit
        // is 3 and the result is D:\; with no new drive the result is empty.
        DWORD added = GetLogicalDrives() & ~before;
        int letter = 0;
        while (added != 0 && (added & (1u << letter)) == 0)
            letter++;
        return added ? std::string(1, static_cast<char>('A' + letter)) + ":\\" : std::string();
    }
    void plug_floppy()
    {
        std::filesystem::path image_path = machine.layout().disks() / "floppy.img";
        std::vector<char> image(1474560, 0);
        // The temporary stream closes at the end of this statement, so the whole image is on disk
        // before it is attached. 1474560 bytes are 2880 sectors of 512.
        std::ofstream(image_path, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
        ASSERT_TRUE(kernel().attach_disk(image_path.string(), {.removable = true, .floppy = true}).ok());
    }

    std::unique_ptr<CWinApp> app;
    CVolumeStore store;
    HWND holder = NULL;
    std::unique_ptr<CDlgRight> right;
    std::unique_ptr<CDlgLeft> left;
};

} // namespace app::testing
