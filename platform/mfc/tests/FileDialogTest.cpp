// CFileDialog over the open dialog on a machine: its filter written with '|', its result and
// the parts of the chosen name.
#include "FakeKernel.h"
#include "TemporaryMachine.h"
#include "../../win32/tests/DialogSteps.h"

#include "win32/InProcessPort.h"
#include "win32/comdlg32/CommonDialogIds.h"

#include <afxwin.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace dialog_steps;

// Puts a temporary machine with two files behind the Win32 calls and gives the dialogs an owner
// window. A test queues a step before DoModal, and the step acts on the dialog while that call is
// still waiting.
class FileDialogClass : public ::testing::Test {
protected:
    FileDialogClass() : kernel(machine.layout(), machine.config())
    {
        win32::install_kernel_port(win32::make_in_process_port(kernel, true));
        std::filesystem::create_directories(machine.c_drive("Docs"));
        // One file matches the filter used below and one does not; each holds its own name as
        // content.
        for (const char *name : {"Vault.qvd", "notes.txt"})
            std::ofstream(machine.c_drive("Docs") / name) << name;
        owner_ = make_stepping_owner();
        steps().clear();
    }
    ~FileDialogClass() override
    {
        // Undone in reverse: the owner goes while the port is still installed, and the port is
        // taken out before the kernel it uses is destroyed with the members.
        steps().clear();
        DestroyWindow(owner_);
        win32::install_kernel_port(nullptr);
    }

    // Must be declared before kernel, which is constructed from its layout and configuration.
    host::testing::TemporaryMachine machine;
    host::testing::FakeKernel kernel;
    HWND owner_ = nullptr;
};

TEST_F(FileDialogClass, ChosenNameComesBackInItsParts)
{
    CWnd owner;
    owner.Attach(owner_);
    // TRUE asks for the open dialog. The filter is a pair of description and pattern split by '|',
    // and the double '|' ends the list, so one pair gives one entry in the type box.
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "QV Files(*.qvd)|*.qvd||", &owner);
    dialog.m_ofn.lpstrInitialDir = "C:\\Docs";
    std::string first_listed;
    int types = 0;
    steps().push_back([&](HWND shown) {
        char text[MAX_PATH] = {};
        SendDlgItemMessageA(shown, IDC_FILES, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
        first_listed = text;
        types = static_cast<int>(SendDlgItemMessageA(shown, IDC_FILE_TYPE, CB_GETCOUNT, 0, 0));
        // Typed in lower case although the file is Vault.qvd: the lookup ignores case, and the
        // result keeps the spelling that was typed.
        SetDlgItemTextA(shown, IDC_FILE_NAME, "vault.qvd");
        notify(shown, IDOK, BN_CLICKED);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The fixture owns the window. Without Detach the CWnd destructor would destroy it first.
    owner.Detach();
    EXPECT_EQ(first_listed, "Vault.qvd") << "only the filter's files";
    EXPECT_EQ(types, 1);
    EXPECT_STREQ(dialog.GetPathName(), "C:\\Docs\\vault.qvd");
    EXPECT_STREQ(dialog.GetFileName(), "vault.qvd");
    EXPECT_STREQ(dialog.GetFileExt(), "qvd");
    EXPECT_STREQ(dialog.GetFileTitle(), "vault");
    EXPECT_FALSE(dialog.GetReadOnlyPref());
}

TEST_F(FileDialogClass, CancelGivesIdCancel)
{
    CWnd owner;
    owner.Attach(owner_);
    // FALSE asks for the save dialog; the full path is split, so the name box shows New.qvd alone.
    CFileDialog dialog(FALSE, "qvd", "C:\\Docs\\New.qvd", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, &owner);
    std::string name;
    steps().push_back([&](HWND shown) {
        char text[MAX_PATH] = {};
        GetDlgItemTextA(shown, IDC_FILE_NAME, text, sizeof text);
        name = text;
        notify(shown, IDCANCEL, BN_CLICKED);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    owner.Detach();
    EXPECT_EQ(name, "New.qvd") << "the name given starts the dialog";
    // Zero tells a cancelled dialog from one that failed, as both end without a name.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

} // namespace
