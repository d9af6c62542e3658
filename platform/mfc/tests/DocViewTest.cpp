// Documents and views through a single-document template: an SDI program started through its
// command line, a document reused by File New, a modified document that asks before it closes,
// and the command line's arguments.
#include "FrameFixture.h"

#include "win32/user32/MessageSink.h"

#include <functional>
#include <string>

namespace frame_test {
namespace {

using win32::ui::MessageSink;

// A main frame whose window never comes to be: returning -1 from OnCreate makes the creation fail.
// It is dynamically creatable so that a document template can make it from its run-time class.
class CRefusingMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CRefusingMainFrame)
protected:
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CRefusingMainFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CRefusingMainFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

// An SDI program: one template, the command line's document, and then what the test looks at
// before the person closes the window.
class CSdiApp : public CWinApp {
public:
    using CWinApp::CWinApp;

    // The frame the template will create; it has to be set before AddTemplate runs, since the
    // template takes the class at that point.
    CRuntimeClass *frame_class = RUNTIME_CLASS(CMainFrame);
    // Called from InitInstance while document, frame and view exist, before the message loop
    // starts; it may be left empty.
    std::function<void(CSdiApp &)> look;
    // Stays false when the command line's command fails, which tells a program that did not start
    // from one that ran and ended, as both return 0 from run.
    bool started = false;

    // Kept apart from InitInstance so that a test can call OnFileNew on an app that never goes
    // through AfxWinMain.
    void AddTemplate()
    {
        AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CVolumeDoc), frame_class,
                                              RUNTIME_CLASS(CVolumeView)));
    }

    BOOL InitInstance() override
    {
        // The template has to be there before the shell command is processed, because both a new
        // and an opened document are made through it.
        AddTemplate();
        CCommandLineInfo command_line;
        ParseCommandLine(command_line);
        if (!ProcessShellCommand(command_line))
            return FALSE;
        started = true;
        if (look)
            look(*this);
        // Posted rather than sent, so the window closes in the message loop after InitInstance has
        // returned; the loop then ends and run returns.
        m_pMainWnd->PostMessage(WM_CLOSE);
        return TRUE;
    }
};

// AfxWinMain works on the CWinApp object that exists at the time, so a test constructs its app
// first. The buffer is static because the app may hold on to the pointer after this function
// returns, and a copy is needed because the parameter is a writable string.
int run(const char *arguments)
{
    static char line[256];
    std::snprintf(line, sizeof line, "%s", arguments);
    return AfxWinMain(GetModuleHandleA(nullptr), nullptr, line, SW_SHOWNORMAL);
}

std::string title_of(CWnd *window)
{
    CString title;
    window->GetWindowText(title);
    return std::string(title);
}

class DocView : public FrameTest {
protected:
    void TearDown() override
    {
        MessageSink::instance().clear();
        FrameTest::TearDown();
    }
};

// The checks sit in look because the objects exist only while the program runs. An ASSERT there
// leaves the lambda alone, and the program still closes its window and returns.
TEST_F(DocView, AnSdiProgramMakesDocumentFrameAndViewFromItsCommandLine)
{
    CSdiApp app("Korvana");
    app.look = [](CSdiApp &started) {
        auto *frame = dynamic_cast<CMainFrame *>(started.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        CDocument *document = frame->GetActiveDocument();
        ASSERT_NE(document, nullptr);
        EXPECT_TRUE(document->IsKindOf(RUNTIME_CLASS(CVolumeDoc)));
        CView *view = frame->GetActiveView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetDocument(), document);
        EXPECT_EQ(view->GetParentFrame(), frame);
        EXPECT_EQ(document->GetViews(), std::vector<CView *>{view});
        EXPECT_EQ(CVolumeView::initial_updates, 1);
        EXPECT_EQ(CVolumeView::document_at_update, document);
        EXPECT_EQ(CVolumeDoc::new_documents, 1);
        EXPECT_EQ(title_of(frame), "Untitled - Korvana");
        EXPECT_TRUE(frame->IsWindowVisible());
        EXPECT_NE(frame->m_wndToolBar.m_hWnd, nullptr) << "the frame's own OnCreate made its bars";
    };
    EXPECT_EQ(run(""), 0);
    EXPECT_TRUE(app.started);
    EXPECT_EQ(app.m_pMainWnd, nullptr) << "closing the window closed the document and ended the program";
}

// The quotes keep the path with its space together as one argument. The document gets the full
// path, while the title shows just the file name; it is copied in look because the window is gone
// once run returns.
TEST_F(DocView, AFileOnTheCommandLineIsOpenedAndNamesTheWindow)
{
    CSdiApp app("Korvana");
    std::string title;
    app.look = [&](CSdiApp &started) { title = title_of(started.m_pMainWnd); };
    EXPECT_EQ(run("\"C:\\Volumes\\my volume.hc\""), 0);
    EXPECT_EQ(CVolumeDoc::opened, "C:\\Volumes\\my volume.hc");
    EXPECT_EQ(CVolumeDoc::new_documents, 0);
    EXPECT_EQ(title, "my volume.hc - Korvana");
}

// The failure travels up from OnCreate through the template to ProcessShellCommand, which returns
// FALSE; InitInstance then gives up before started is set or look is called.
TEST_F(DocView, AFrameThatFailsLeavesNoDocumentAndTheProgramDoesNotStart)
{
    CSdiApp app("Korvana");
    app.frame_class = RUNTIME_CLASS(CRefusingMainFrame);
    EXPECT_EQ(run(""), 0);
    EXPECT_FALSE(app.started);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(DocView, FileNewStartsTheOneDocumentAgainInItsFrame)
{
    CSdiApp app("Korvana");
    app.AddTemplate();
    app.OnFileNew();
    CWnd *frame = app.m_pMainWnd;
    ASSERT_NE(frame, nullptr);
    adopt(static_cast<CFrameWnd *>(frame));
    CDocument *first = static_cast<CFrameWnd *>(frame)->GetActiveDocument();
    first->SetTitle("Scratch");
    EXPECT_EQ(title_of(frame), "Scratch - Korvana");

    // A single-document template reuses its open document, so the second call makes no new
    // objects: live stays 1 and the frame is the same, while new_documents and initial_updates
    // both go to 2 and the title falls back to Untitled.
    app.OnFileNew();
    EXPECT_EQ(app.m_pMainWnd, frame);
    EXPECT_EQ(static_cast<CFrameWnd *>(frame)->GetActiveDocument(), first);
    EXPECT_EQ(CVolumeDoc::live, 1);
    EXPECT_EQ(CVolumeDoc::new_documents, 2);
    EXPECT_EQ(CVolumeView::initial_updates, 2);
    EXPECT_EQ(title_of(frame), "Untitled - Korvana");
}

// The modified flag makes closing ask first. The answers are used in order: Cancel keeps frame and
// document alive, then No closes both without saving.
TEST_F(DocView, AModifiedDocumentAsksBeforeItsFrameCloses)
{
    CSdiApp app("Korvana");
    app.AddTemplate();
    app.OnFileNew();
    auto *frame = static_cast<CFrameWnd *>(app.m_pMainWnd);
    adopt(frame);
    frame->GetActiveDocument()->SetModifiedFlag();

    MessageSink::instance().script_answers({IDCANCEL, IDNO});
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(CMainFrame::live, 1) << "the person cancelled";
    EXPECT_EQ(CVolumeDoc::live, 1);
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(CMainFrame::live, 0);
    EXPECT_EQ(CVolumeDoc::live, 0);
    // The frame object no longer exists at this point, so the app must not keep its pointer.
    app.m_pMainWnd = nullptr;
    auto shown = MessageSink::instance().shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Save changes to Untitled?");
    // The mask leaves the button set alone and drops the icon bits of the style.
    EXPECT_EQ(shown[0].style & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
}

TEST_F(DocView, UpdateAllViewsSkipsTheViewThatChangedTheDocument)
{
    struct CCountingView : CVolumeView {
        int updates = 0;
        void OnUpdate(CView *, LPARAM, CObject *) override { ++updates; }
    };
    CVolumeDoc document;
    // The document is a local variable; with automatic deletion on, it would delete itself when
    // its last view leaves.
    document.m_bAutoDelete = FALSE;
    // The views are made with new because a CView deletes itself when its window is destroyed, so
    // nothing here deletes them.
    auto *sender = new CCountingView;
    auto *other = new CCountingView;
    CCreateContext context;
    // A view joins the document named in the creation context while its window is being created.
    context.m_pCurrentDoc = &document;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "views", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    for (CCountingView *view : {sender, other})
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &parent, AFX_IDW_PANE_FIRST, &context));
    // The first argument is the view to leave out, so only the other one counts an update.
    document.UpdateAllViews(sender, 1);
    EXPECT_EQ(sender->updates, 0);
    EXPECT_EQ(other->updates, 1);
    parent.DestroyWindow();
    EXPECT_TRUE(document.GetViews().empty()) << "each view left the document as it went";
}

struct CommandLineCase {
    const char *line;
    int command;
    const char *file;
    const char *printer;
    BOOL splash;
};

TEST(CommandLine, EachArgumentIsAFlagOrTheFileAndTheLastSettlesTheCommand)
{
    // The rows cover both flag prefixes, quoted names and a flag before a file. In the /pt row the
    // free arguments are taken by position: the first is the file and the second the printer. The
    // volume after /p fills in the name without turning the command back into FileOpen.
    for (const CommandLineCase &c : {
             CommandLineCase{"", CCommandLineInfo::FileNew, "", "", TRUE},
             CommandLineCase{"volume.hc", CCommandLineInfo::FileOpen, "volume.hc", "", TRUE},
             CommandLineCase{"\"two words.hc\"", CCommandLineInfo::FileOpen, "two words.hc", "", TRUE},
             CommandLineCase{"/p volume.hc", CCommandLineInfo::FilePrint, "volume.hc", "", TRUE},
             CommandLineCase{"/pt volume.hc Laser drv lpt1", CCommandLineInfo::FilePrintTo, "volume.hc", "Laser", TRUE},
             CommandLineCase{"-nologo", CCommandLineInfo::FileNew, "", "", FALSE},
             CommandLineCase{"/Embedding", CCommandLineInfo::FileNew, "", "", FALSE},
             CommandLineCase{"/Unregister", CCommandLineInfo::AppUnregister, "", "", TRUE},
         }) {
        CWinApp app("Korvana");
        char line[128];
        std::snprintf(line, sizeof line, "%s", c.line);
        // Stands in for AfxWinMain, which would otherwise set the command line; the buffer has to
        // live until ParseCommandLine is done.
        app.m_lpCmdLine = line;
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.line;
        EXPECT_EQ(info.m_strFileName, c.file) << c.line;
        EXPECT_EQ(info.m_strPrinterName, c.printer) << c.line;
        EXPECT_EQ(info.m_bShowSplash, c.splash) << c.line;
    }
}

// FileNothing succeeds with no template and no window, while FileNew on the same app fails for
// want of a template.
TEST(CommandLine, NothingToDoStartsWithoutADocument)
{
    CWinApp app("Korvana");
    CCommandLineInfo info;
    info.m_nShellCommand = CCommandLineInfo::FileNothing;
    EXPECT_TRUE(app.ProcessShellCommand(info));
    info.m_nShellCommand = CCommandLineInfo::FileNew;
    EXPECT_FALSE(app.ProcessShellCommand(info)) << "no template: no main window came of it";
}

} // namespace
} // namespace frame_test
