// The open and save dialogs driven as a person drives them, by messages to their controls: each
// step runs when the dialog's loop goes idle and tells its owner so.
#include "DialogSteps.h"
#include "ShellNamespace.h"

#include "win32/comdlg32/CommonDialogIds.h"
#include "win32/user32/MessageSink.h"

#include <windows.h>

#include <deque>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using namespace dialog_steps;

// Reads the file list in the order shown, with folders in square brackets. An error count of -1
// skips the loop and gives an empty list.
std::vector<std::string> listed(HWND dialog)
{
    std::vector<std::string> items;
    auto count = SendDlgItemMessageA(dialog, IDC_FILES, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[MAX_PATH] = {};
        SendDlgItemMessageA(dialog, IDC_FILES, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

std::string combo_choice(HWND dialog, int id)
{
    char text[MAX_PATH] = {};
    auto chosen = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text));
    return text;
}

// Setting a selection by message does not make the control notify its dialog, as a person's click
// would. The notification is therefore sent by hand; without it the dialog would not react to the
// new choice.
void choose(HWND dialog, int id, int index)
{
    bool list = id == IDC_FILES;
    SendDlgItemMessageA(dialog, id, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    notify(dialog, id, list ? LBN_SELCHANGE : CBN_SELCHANGE);
}

// The press is sent, not posted, so the dialog has handled it on return and a step can read the
// changed list at once.
void type_and_press(HWND dialog, const char *name, int button = IDOK)
{
    SetDlgItemTextA(dialog, IDC_FILE_NAME, name);
    notify(dialog, button, BN_CLICKED);
}

// Opens each dialog on F:\Docs, prepared with three files and a subfolder. The step queue and the
// message sink are shared by the whole process, so both are emptied before each test; request_
// points into file_ and title_, which therefore live beside it.
class FileDialogs : public OnAMachineWithDrives {
protected:
    FileDialogs()
    {
        fs::path docs = drive_folder("stick") / "Docs";
        // Made before the files are written, because an ofstream does not create missing folders
        // and one file goes into Sub.
        fs::create_directories(docs / "Sub");
        for (const char *name : {"a.txt", "c.txt", "b.log", "Sub/deep.log"})
            std::ofstream(docs / name) << name;
        owner_ = make_stepping_owner();
        steps().clear();
        win32::ui::MessageSink::instance().clear();
        request_.lStructSize = sizeof request_;
        request_.hwndOwner = owner_;
        // Pairs of label and pattern, each ended by a null. The literal's own terminator adds the
        // second null that closes the list. The index below counts from 1: Text, Logs, All files.
        request_.lpstrFilter = "Text\0*.txt\0Logs\0*.log;*.old\0All files\0*.*\0";
        request_.nFilterIndex = 1;
        request_.lpstrFile = file_;
        request_.nMaxFile = sizeof file_;
        request_.lpstrFileTitle = title_;
        request_.nMaxFileTitle = sizeof title_;
        request_.lpstrInitialDir = "F:\\Docs";
    }
    ~FileDialogs() override
    {
        // Steps left by a dialog that ended early may hold references to the finished test's local
        // variables, so they must not stay queued for a later dialog.
        steps().clear();
        DestroyWindow(owner_);
    }

    // The steps left untaken: a dialog that ended early leaves some.
    std::size_t steps_left() const { return steps().size(); }

    HWND owner_ = nullptr;
    char file_[MAX_PATH] = "";
    char title_[MAX_PATH] = "";
    OPENFILENAMEA request_{};
};

// Each queued step runs at one idle moment of the dialog. A step that leaves the dialog open lets
// the next one run, and the call returns once a name is accepted.
TEST_F(FileDialogs, OpenShowsTheFolderByTypeAndTakesAFileThatExists)
{
    request_.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    std::vector<std::string> by_text, by_log, in_sub;
    std::string look_in, title;
    bool read_only_shown = true;
    steps().push_back([&](HWND dialog) {
        by_text = listed(dialog);
        look_in = combo_choice(dialog, IDC_LOOK_IN);
        read_only_shown = IsWindowVisible(GetDlgItem(dialog, IDC_READ_ONLY));
        char text[64] = {};
        GetWindowTextA(dialog, text, sizeof text);
        title = text;
        // Combo box entries count from 0, so 1 is the second filter, Logs. The request counts from
        // 1 and therefore reports 2 at the end.
        choose(dialog, IDC_FILE_TYPE, 1);
        by_log = listed(dialog);
    });
    steps().push_back([&](HWND dialog) {
        // Entry 0 is [Sub]. The double click opens it, and the Up button then returns to Docs,
        // where the next steps expect to be.
        choose(dialog, IDC_FILES, 0);
        notify(dialog, IDC_FILES, LBN_DBLCLK);
        in_sub = listed(dialog);
        notify(dialog, IDC_UP, BN_CLICKED);
    });
    // OFN_FILEMUSTEXIST refuses this name with a message box and keeps the dialog open, which is
    // why a further step follows.
    steps().push_back([](HWND dialog) { type_and_press(dialog, "missing.log"); });
    steps().push_back([](HWND dialog) {
        // The list still shows the Logs filter: entry 0 is [Sub] and entry 1 is b.log.
        choose(dialog, IDC_FILES, 1);
        notify(dialog, IDOK, BN_CLICKED);
    });
    ASSERT_TRUE(GetOpenFileNameA(&request_)) << CommDlgExtendedError();
    EXPECT_EQ(steps_left(), 0u);
    EXPECT_EQ(title, "Open");
    EXPECT_EQ(look_in, "  Docs");
    EXPECT_FALSE(read_only_shown);
    EXPECT_EQ(by_text, (std::vector<std::string>{"[Sub]", "a.txt", "c.txt"}));
    EXPECT_EQ(by_log, (std::vector<std::string>{"[Sub]", "b.log"}));
    EXPECT_EQ(in_sub, (std::vector<std::string>{"deep.log"}));
    auto boxes = win32::ui::MessageSink::instance().shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "missing.log\nFile not found.\nCheck the file name and try again.");
    EXPECT_STREQ(file_, "F:\\Docs\\b.log");
    EXPECT_STREQ(title_, "b.log");
    // Both offsets count characters from 0. "F:\Docs\" takes 0 to 7, so the name starts at 8; b is
    // 8, the dot 9, and the extension starts at 10.
    EXPECT_EQ(request_.nFileOffset, 8);
    EXPECT_EQ(request_.nFileExtension, 10);
    EXPECT_EQ(request_.nFilterIndex, 2u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogs, TypedNamesMoveTheFolderFilterOrAreRefused)
{
    request_.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    request_.nFilterIndex = 3;
    std::vector<std::string> after_folder, after_pattern;
    std::string type;
    steps().push_back([&](HWND dialog) {
        type = combo_choice(dialog, IDC_FILE_TYPE);
        // A typed folder is opened instead of being returned as the result.
        type_and_press(dialog, "F:\\Docs\\Sub");
        after_folder = listed(dialog);
        notify(dialog, IDC_UP, BN_CLICKED);
        // A typed pattern acts as a new filter. It matches b.log despite the capitals, and folders
        // stay listed.
        type_and_press(dialog, "*.LOG");
        after_pattern = listed(dialog);
    });
    steps().push_back([](HWND dialog) { type_and_press(dialog, "F:\\Nowhere\\x.txt"); });
    // The refused path did not move the dialog away from Docs, so this bare name is completed to
    // F:\Docs\new.txt.
    steps().push_back([](HWND dialog) { type_and_press(dialog, "new.txt"); });
    ASSERT_TRUE(GetOpenFileNameA(&request_));
    EXPECT_EQ(type, "All files");
    EXPECT_EQ(after_folder, (std::vector<std::string>{"deep.log"}));
    EXPECT_EQ(after_pattern, (std::vector<std::string>{"[Sub]", "b.log"}));
    auto boxes = win32::ui::MessageSink::instance().shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "F:\\Nowhere\\x.txt\nPath does not exist.\nCheck the path and try again.");
    EXPECT_STREQ(file_, "F:\\Docs\\new.txt") << "without OFN_FILEMUSTEXIST a new name is taken";
}

TEST_F(FileDialogs, BufferTooSmallEndsTheDialogWithTheSizeNeeded)
{
    // The full path has 13 characters and needs 14 bytes with its terminator, so 8 are too few.
    // The dialog then puts the size needed into the first two bytes instead of a path.
    char small[8] = "";
    request_.lpstrFile = small;
    request_.nMaxFile = sizeof small;
    steps().push_back([](HWND dialog) { type_and_press(dialog, "a.txt"); });
    EXPECT_FALSE(GetOpenFileNameA(&request_));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    // Copied out because a char array need not be aligned for a WORD.
    std::memcpy(&needed, small, sizeof needed);
    EXPECT_EQ(needed, sizeof "F:\\Docs\\a.txt");
}

TEST_F(FileDialogs, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing)
{
    request_.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    request_.lpstrDefExt = "txt";
    std::string title, button;
    // The first press finds a.txt present and gets No, so the dialog stays open; the second gets
    // Yes and ends it.
    win32::ui::MessageSink::instance().script_answers({IDNO, IDYES});
    steps().push_back([&](HWND dialog) {
        char text[64] = {};
        GetWindowTextA(dialog, text, sizeof text);
        title = text;
        GetDlgItemTextA(dialog, IDOK, text, sizeof text);
        button = text;
        // Typed without an extension; the default "txt" makes it a.txt, which exists and so raises
        // the question.
        type_and_press(dialog, "a");
    });
    steps().push_back([](HWND dialog) { type_and_press(dialog, "a"); });
    ASSERT_TRUE(GetSaveFileNameA(&request_));
    EXPECT_EQ(steps_left(), 0u) << "the first No kept the dialog open";
    EXPECT_EQ(title, "Save As");
    EXPECT_EQ(button, "&Save");
    auto boxes = win32::ui::MessageSink::instance().shown();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "a.txt already exists.\nDo you want to replace it?");
    EXPECT_STREQ(file_, "F:\\Docs\\a.txt");
}

TEST_F(FileDialogs, CancelAndBadRecordsGiveTheirOwnErrors)
{
    steps().push_back([](HWND dialog) { notify(dialog, IDCANCEL, BN_CLICKED); });
    EXPECT_FALSE(GetOpenFileNameA(&request_));
    // A cancelled dialog also returns FALSE; only the zero here tells it from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // A wrong structure size is refused up front, so no step is queued for a dialog.
    request_.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&request_));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

TEST_F(FileDialogs, ReadOnlyBoxIsShownAndReported)
{
    // Flags is still 0 in this test, so the box is not hidden, and its state comes back as
    // OFN_READONLY.
    steps().push_back([](HWND dialog) {
        CheckDlgButton(dialog, IDC_READ_ONLY, BST_CHECKED);
        type_and_press(dialog, "c.txt");
    });
    ASSERT_TRUE(GetOpenFileNameA(&request_));
    EXPECT_NE(request_.Flags & OFN_READONLY, 0u);
    EXPECT_EQ(request_.nFilterIndex, 1u);
}

} // namespace
