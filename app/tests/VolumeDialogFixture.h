// A machine for the volume dialogs: the real driver with a client, the saved-volume store, a
// person at the dialogs, message boxes answered by script, and a record of what the dialogs
// asked of the main window.
#pragma once

#include "PasswordDialogFixture.h"

#include "app/VolumeViewCalls.h"
#include "engine/VolumeCreation.h"
#include "engine/VolumeStore.h"

#include <commctrl.h>

#include <string>
#include <vector>

namespace app::testing {

constexpr const char *volume_password = "correct horse";
constexpr int chain_aes = 1;
constexpr uint64_t small_volume_sectors = 64;

class RecordedViewCalls : public CVolumeViewCalls {
public:
    void RefreshView() override { calls.push_back("refresh"); }
    void ShowDriveListOverview() override { calls.push_back("overview"); }
    void SetStatusText(LPCSTR text) override { calls.push_back(std::string("status: ") + text); }
    std::vector<std::string> calls;
};

using Rows = std::vector<std::vector<std::string>>;

class VolumeDialogs : public PasswordDialogs {
protected:
    void SetUp() override
    {
        PasswordDialogs::SetUp();
        place_driver(KORVDRV_IMAGE);
        ASSERT_TRUE(client.Open());
        store.SetDriverClient(&client);
        store.Load();
        client.SetVolumeStore(&store);
        shown_before = 0;
    }
    void TearDown() override
    {
        stop_keeping_focus();
        client.Close();
        PasswordDialogs::TearDown();
    }

    std::string saved_container(const std::string &name, uint64_t sectors = small_volume_sectors)
    {
        std::string path = make_container(name, chain_aes, volume_password, sectors);
        EXPECT_TRUE(store.Add(path.c_str(), NULL, 0)) << path;
        return path;
    }

    // Takes a drive letter away from the dialogs, as another device holding it would.
    static void occupy(char letter)
    {
        char name[3] = {letter, ':', 0};
        if ((GetLogicalDrives() & (1u << (letter - 'A'))) == 0) {
            ASSERT_TRUE(DefineDosDeviceA(DDD_RAW_TARGET_PATH, name, "\\Device\\Korvdrv")) << letter;
        }
    }

    // The report list `id` of the dialog, cell by cell.
    static Rows list_rows(HWND dialog, int id, int columns)
    {
        HWND list = GetDlgItem(dialog, id);
        Rows rows;
        int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; row++) {
            std::vector<std::string> cells;
            for (int column = 0; column < columns; column++) {
                char text[512] = {};
                LVITEMA item = {};
                item.iSubItem = column;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
                cells.push_back(text);
            }
            rows.push_back(cells);
        }
        return rows;
    }
    static std::vector<std::string> combo_entries(HWND dialog, int id)
    {
        HWND combo = GetDlgItem(dialog, id);
        std::vector<std::string> entries;
        int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; i++) {
            char text[64] = {};
            SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }
    static std::string combo_selection(HWND dialog, int id)
    {
        HWND combo = GetDlgItem(dialog, id);
        int selected = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
        if (selected < 0)
            return "<none>";
        char text[64] = {};
        SendMessageA(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text));
        return text;
    }
    static Step select_row(int id, int row)
    {
        return [id, row](HWND dialog) {
            LVITEMA item = {};
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageA(GetDlgItem(dialog, id), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
        };
    }
    static Step choose(int id, const std::string &entry)
    {
        return [id, entry](HWND dialog) {
            SendMessageA(GetDlgItem(dialog, id), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(entry.c_str()));
        };
    }
    // A dialog that a prompt it opened has closed gets no focus back while it has no owner, and
    // the person works only the focused dialog: the first step names the dialog under test, and
    // a timer gives it the focus whenever no window has it.
    static Step keep_focus()
    {
        return [](HWND dialog) {
            focus_home() = dialog;
            if (focus_timer() == 0)
                focus_timer() = SetTimer(nullptr, 0, 5, &VolumeDialogs::give_focus_back);
        };
    }
    static void stop_keeping_focus()
    {
        if (focus_timer() != 0)
            KillTimer(nullptr, focus_timer());
        focus_timer() = 0;
        focus_home() = nullptr;
    }
    static HWND &focus_home()
    {
        static HWND home = nullptr;
        return home;
    }
    static UINT_PTR &focus_timer()
    {
        static UINT_PTR timer = 0;
        return timer;
    }
    static void CALLBACK give_focus_back(HWND, UINT, UINT_PTR, DWORD)
    {
        if (GetFocus() == nullptr && IsWindow(focus_home()))
            SetFocus(focus_home());
    }

    // A click whose command runs after the step, in the dialog's own loop: a command that opens
    // another dialog then leaves the person's timer free to work that one.
    static Step press(int id)
    {
        return [id](HWND dialog) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); };
    }
    // The step runs on whichever dialog is open then; this one only checks which.
    static Step expect_open(int template_control, bool *seen)
    {
        return [template_control, seen](HWND dialog) { *seen = GetDlgItem(dialog, template_control) != nullptr; };
    }

    // The texts of the boxes shown since the last call.
    std::vector<std::string> new_texts()
    {
        std::vector<std::string> texts = shown_texts();
        std::vector<std::string> fresh(texts.begin() + static_cast<long>(shown_before), texts.end());
        shown_before = texts.size();
        return fresh;
    }

    static std::string mounted_text(const std::string &path, const std::string &root)
    {
        return "Kiveled volume has been mounted successfully.\n\nKiveled Volume: " + path + "\nMounted Drive: " + root;
    }

    CDriverClient client;
    CVolumeStore store;
    RecordedViewCalls view;
    size_t shown_before;
};

} // namespace app::testing
