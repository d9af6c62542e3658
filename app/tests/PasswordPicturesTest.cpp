// Each password dialog drawn by the Qt backing, as a person would see it after typing, saved as
// a picture in the test's temporary folder (KORVANA_PICTURES names another folder to keep them).
#include "DialogPerson.h"

#include "app/AppPsw.h"
#include "app/ChPsw.h"
#include "app/DlgPasswd.h"
#include "app/KVpassWord.h"
#include "app/resource.h"
#include "win32/user32/MessageSink.h"
#include "engine/UserInterfaceCalls.h"
#include "ui/qt/QtBacking.h"
#include "ui/qt/WindowBacking.h"

#include <afxwin.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <filesystem>

namespace app::testing {
namespace {

// Joins the folder and the name with a .png ending, so "check_password" becomes
// check_password.png. The folder is used as it stands and is not created here; a variable that is
// set but empty gives a path relative to the working directory.
std::filesystem::path picture_path(const std::string &name)
{
    const char *folder = std::getenv("KORVANA_PICTURES");
    return std::filesystem::path(folder ? folder : ::testing::TempDir()) / (name + ".png");
}

class PasswordPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A Qt application object needs argc and argv to stay valid as long as it lives, so they
        // are static and outlast this call.
        static int argc = 1;
        static char name[] = "app_password_picture_tests";
        static char *argv[] = {name, nullptr};
        // A static initialiser runs once per process, so later tests in the same program reuse the
        // backing. The comma expression gives true whatever the call returns.
        static bool started = (ui::qt::use_qt_backing(argc, argv), true);
        ASSERT_TRUE(started);
        win32::ui::MessageSink::instance().clear();
    }
    void TearDown() override
    {
        Person::instance().stop();
        // MFC normally drops its temporary CWnd wrappers in idle processing, which a test without
        // the application's message loop does not reach.
        CWnd::DeleteTempMap();
    }

    // The dialog's picture once the person has done the steps; then the dialog is cancelled.
    void picture(const std::string &name, std::deque<Step> steps)
    {
        std::filesystem::path path = picture_path(name);
        // A picture kept from an earlier run must not pass for this one. A missing file is no
        // error here.
        std::filesystem::remove(path);
        // Goes after the caller's steps, so the picture shows what they typed. The client size is
        // read now because the window is gone once run() returns.
        steps.push_back([&](HWND d) {
            saved = ui::qt::save_window_png(d, path.string());
            GetClientRect(d, &client);
        });
        // Must come before run(), which blocks in the modal dialog until these steps have closed
        // it.
        Person::instance().start(std::move(steps));
        // The cancel the person gives when the steps are used up closes each dialog.
        win32::ui::MessageSink::instance().script_answers({IDYES});
        run();
        ASSERT_TRUE(saved) << name;
        QImage image(QString::fromStdString(path.string()));
        ASSERT_FALSE(image.isNull());
        // A client rectangle starts at 0,0, so right and bottom are its width and height in
        // pixels.
        EXPECT_EQ(image.width(), client.right);
        EXPECT_EQ(image.height(), client.bottom);
    }
    // Opens one dialog and returns when it has closed; the test sets it before each picture()
    // call.
    std::function<void()> run;
    bool saved = false;
    RECT client{};
    CPasswordStore passwords;
};

TEST_F(PasswordPictures, EachDialogSavesAsAPicture)
{
    CActivityLog log(passwords);
    CDriverClient client_of_driver;
    // The steps only fill in fields: none clicks OK, so no entry is submitted.
    struct Case {
        std::string name;
        std::function<void()> run;
        std::deque<Step> steps;
    };
    std::vector<Case> cases;
    cases.push_back({"set_up_password",
                     [&] {
                         CAppPsw dialog(passwords);
                         dialog.DoModal();
                     },
                     {type(IDC_NEW_PASSWORD, "secret"), type(IDC_CONFIRM_PASSWORD, "secret"),
                      type(IDC_APPPSW_HINT, "the usual")}});
    cases.push_back({"set_up_log_password",
                     [&] {
                         CAppPsw dialog(passwords);
                         dialog.m_Mode = PASSWORD_MODE_ACTIVITY_LOG;
                         dialog.DoModal();
                     },
                     {type(IDC_NEW_PASSWORD, "secret")}});
    cases.push_back({"change_password",
                     [&] {
                         CChPsw dialog(passwords, log);
                         dialog.DoModal();
                     },
                     {type(IDC_CURRENT_PASSWORD, "old"), type(IDC_NEW_PASSWORD, "new"),
                      type(IDC_CHPSW_HINT, "a new hint")}});
    // The hint line is filled by a step of its own, without going through the Hint button.
    cases.push_back({"check_password", [&] { VerifyPassword("expected", PASSWORD_MODE_APPLICATION); },
                     {type(IDC_TYPED_PASSWORD, "typed"), type(IDC_HINT_LINE, "the hint shows here")}});
    cases.push_back({"volume_password",
                     [&] {
                         CString path = "C:\\Users\\someone\\Documents\\Private\\box.qvd";
                         PromptVolumePassword(path, TRUE, FALSE, client_of_driver);
                     },
                     {type(IDC_TYPED_PASSWORD, "typed")}});
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        run = c.run;
        // A failed ASSERT inside picture() leaves only that function, so the remaining dialogs are
        // still tried.
        picture(c.name, c.steps);
    }
}

} // namespace
} // namespace app::testing
