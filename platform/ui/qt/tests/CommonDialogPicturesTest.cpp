// The open, save and folder dialogs under the Qt backing, saved as pictures while they run: into
// $KORVANA_DIALOG_PICTURES when it names a folder (for a person to look at), else into a
// temporary folder that goes with the test.
#include "BackedWindowFixture.h"
#include "FakeKernel.h"
#include "TemporaryMachine.h"
#include "../../../win32/tests/DialogSteps.h"

#include "win32/InProcessPort.h"

#include <QImage>

#include <shlobj.h>

#include <cstdlib>
#include <fstream>

namespace ui_qt_test {
namespace {

namespace fs = std::filesystem;
using namespace dialog_steps;

// Runs the modal file and folder dialogs over a temporary machine with a few sample files, and
// saves each dialog as a PNG while it is open. Because such a call returns only when its dialog
// closes, a test first queues a picture step and then opens the dialog. The step draws and saves
// the window, compares the picture's size with the client area and presses Cancel, which lets the
// call return. It leaves its results in saved and size_matches, which the test reads afterwards.
class CommonDialogPictures : public BackedWindowTest {
protected:
    CommonDialogPictures() : kernel(machine.layout(), machine.config())
    {
        win32::install_kernel_port(win32::make_in_process_port(kernel, true));
        fs::create_directories(machine.c_drive("Docs/Old letters"));
        // Two of the names match the *.qvd filter that the file dialogs are given, and notes.txt
        // does not.
        for (const char *name : {"Vault.qvd", "notes.txt", "Backup.qvd"})
            std::ofstream(machine.c_drive("Docs") / name) << name;
        const char *wanted = std::getenv("KORVANA_DIALOG_PICTURES");
        folder = wanted ? fs::path(wanted) : machine.layout().root / "pictures";
        fs::create_directories(folder);
    }
    ~CommonDialogPictures() override
    {
        // The port was made from the kernel member, so it is uninstalled here, while that member
        // still exists.
        steps().clear();
        win32::install_kernel_port(nullptr);
    }

    // The dialog's client area as a picture of its size; then the dialog is cancelled.
    Step picture(const std::string &name)
    {
        // The step runs after picture has returned, so it holds its own copy of the name. It holds
        // only a pointer to the fixture, which must outlive it.
        return [this, name](HWND dialog) {
            pump_qt();
            fs::path file = folder / (name + ".png");
            saved = ui::qt::save_window_png(dialog, file.string());
            // The file is read back from disk, so an unreadable or empty picture fails even if the
            // save reported success.
            QImage image(QString::fromStdString(file.string()));
            RECT client{};
            GetClientRect(dialog, &client);
            size_matches = !image.isNull() && image.width() == client.right && image.height() == client.bottom;
            // Without this the dialog would stay open and the test's call would not return.
            notify(dialog, IDCANCEL, BN_CLICKED);
        };
    }

    static void pump_qt()
    {
        // Handling an event can post others, such as a layout that asks for a repaint, so the
        // queue is run more than once.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }

    // Declared before the kernel, whose constructor takes the machine's layout and config. Members
    // are built in this order and destroyed in reverse.
    host::testing::TemporaryMachine machine;
    host::testing::FakeKernel kernel;
    fs::path folder;
    bool saved = false;
    bool size_matches = false;
};

TEST_F(CommonDialogPictures, OpenAndSaveDialogsAreDrawn)
{
    HWND owner = make_stepping_owner();
    char file[MAX_PATH] = "";
    OPENFILENAMEA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    // Pairs of label and pattern, each ended by a null. The literal's own closing null adds the
    // second one that ends the list.
    request.lpstrFilter = "QV Files(*.qvd)\0*.qvd\0All files\0*.*\0";
    request.lpstrFile = file;
    request.nMaxFile = sizeof file;
    request.lpstrInitialDir = "C:\\Docs";
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        // Cleared for each round, so the save dialog cannot pass on what the open dialog left
        // behind.
        saved = size_matches = false;
        steps().push_back(picture(save ? "save-dialog" : "open-dialog"));
        // A cancelled dialog returns FALSE, so this also shows that the step's Cancel arrived.
        EXPECT_FALSE(save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request));
        EXPECT_TRUE(saved);
        EXPECT_TRUE(size_matches);
    }
    DestroyWindow(owner);
}

TEST_F(CommonDialogPictures, FolderBrowserIsDrawn)
{
    HWND owner = make_stepping_owner();
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.lpszTitle = "Choose the folder for the key files";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    info.lpfn = [](HWND dialog, UINT message, LPARAM, LPARAM) {
        // The selection can be set only once the dialog exists, which this message announces. TRUE
        // says that the selection is given as a path and not as an item id list.
        if (message == BFFM_INITIALIZED) {
            SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>("C:\\Docs"));
            SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>("C:\\Docs"));
        }
        return 0;
    };
    steps().push_back(picture("folder-browser"));
    // Cancel gives a null item list, so there is nothing to free.
    EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(size_matches);
    DestroyWindow(owner);
}

} // namespace
} // namespace ui_qt_test
