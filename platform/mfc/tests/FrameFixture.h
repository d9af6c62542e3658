// A program's main frame with a toolbar, a status bar, a docking bar hosting a dialog and a view,
// made from data/Frame.rc, with what its handlers heard; and a fixture that pumps its messages
// and leaves no window behind.
#pragma once

#include <afxwin.h>
#include <afxcoolbar.h>
#include <afxext.h>

#include "data/FrameIds.h"
#include "win32/user32/Backing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Rectangles read as their edges in a failure's message.
inline void PrintTo(const CRect &rect, std::ostream *out)
{
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

namespace frame_test {

// Pane 0, the separator, is where the frame writes its prompts. SetIndicators in OnCreate is given
// the count 2 as a literal, so a pane added here needs that number raised too.
constexpr UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
constexpr int cool_bar_width = 150;
// Inside MFC's range of control bar ids but beyond those its own toolbar, status bar and dock bars
// use, so a lookup by id can't return the wrong bar.
constexpr UINT cool_bar_id = AFX_IDW_CONTROLBAR_FIRST + 32;

class CVolumeDoc : public CDocument {
    DECLARE_DYNCREATE(CVolumeDoc)
public:
    // Objects alive now, over all tests. SetUp leaves it alone and TearDown expects 0, so a leaked
    // document shows up as a failure.
    static inline int live = 0;
    static inline int new_documents = 0;
    static inline CString opened;

    CVolumeDoc() { ++live; }
    ~CVolumeDoc() override { --live; }
    BOOL OnNewDocument() override
    {
        ++new_documents;
        return CDocument::OnNewDocument();
    }
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override
    {
        // Noted before the base class tries the file, so the path is recorded even when opening
        // fails.
        opened = lpszPathName;
        return CDocument::OnOpenDocument(lpszPathName);
    }
};

class CVolumeView : public CView {
    DECLARE_DYNCREATE(CVolumeView)
public:
    static inline int live = 0;
    static inline int initial_updates = 0;
    // Null before any update and also for a view without a document; initial_updates tells the two
    // cases apart.
    static inline CDocument *document_at_update = nullptr;
    static inline std::vector<UINT> commands;

    CVolumeView() { ++live; }
    ~CVolumeView() override { --live; }
    void OnDraw(CDC *) override {}
    void OnInitialUpdate() override
    {
        ++initial_updates;
        document_at_update = GetDocument();
        CView::OnInitialUpdate();
    }

protected:
    afx_msg void OnFileOpen() { commands.push_back(ID_FILE_OPEN); }
    DECLARE_MESSAGE_MAP()
};

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    static inline int live = 0;
    // Read once, while the window is being created, so a test must change it before make_frame().
    static inline bool with_bars = true;
    // Read whenever the command's state is asked for. A change shows only after the next update of
    // the toolbar or menu.
    static inline bool mount_enabled = false;
    static inline std::vector<UINT> commands;

    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;
    CCoolBar m_wndVolumes;
    CDialog m_volumes;

    CMainFrame() { ++live; }
    ~CMainFrame() override { --live; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        // The base class goes first because it creates the view from the creation context.
        // Returning -1 from here makes the window's creation, and so LoadFrame, fail.
        if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
            return -1;
        if (!with_bars)
            return 0;
        if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
            !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
            return -1;
        if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 2))
            return -1;
        // Docked at the left the bar uses the width, 150, and stretches in height; docked at the
        // top it uses the height, 120, and stretches in width.
        if (!m_wndVolumes.Create("Volumes", this, CSize(cool_bar_width, 120), cool_bar_id) ||
            !m_wndVolumes.SetChildDialog(&m_volumes, IDD_VOLUMES))
            return -1;
        // Both bars and the frame must allow docking before DockControlBar is called. The volumes
        // bar allows the left and the top only.
        m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
        m_wndVolumes.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_TOP);
        EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&m_wndToolBar);
        DockControlBar(&m_wndVolumes, AFX_IDW_DOCKBAR_LEFT);
        return 0;
    }
    afx_msg void OnFileNew() { commands.push_back(ID_FILE_NEW); }
    afx_msg void OnMount() { commands.push_back(ID_VOLUME_MOUNT); }
    afx_msg void OnUpdateMount(CCmdUI *pCmdUI) { pCmdUI->Enable(mount_enabled); }
    DECLARE_MESSAGE_MAP()
};

class FrameTest : public ::testing::Test {
protected:
    // The statics outlive each test's frame, so they are put back here before a test can read what
    // an earlier one left.
    void SetUp() override
    {
        CMainFrame::with_bars = true;
        CMainFrame::mount_enabled = false;
        CMainFrame::commands.clear();
        CVolumeView::commands.clear();
        CVolumeView::initial_updates = 0;
        CVolumeView::document_at_update = nullptr;
        CVolumeDoc::new_documents = 0;
        CVolumeDoc::opened = "";
    }

    void TearDown() override
    {
        // A frame deletes itself with its window, so frame_ may dangle if the test closed it. The
        // handle is asked first and the pointer used only while the window exists.
        if (frame_ && ::IsWindow(frame_hwnd_))
            frame_->DestroyWindow();
        // Messages still queued are handled before the counts are taken.
        pump();
        EXPECT_EQ(CMainFrame::live, 0);
        EXPECT_EQ(CVolumeView::live, 0);
        EXPECT_EQ(CVolumeDoc::live, 0);
    }

    // A frame from IDR_MAINFRAME with a view of its own and no document.
    CMainFrame &make_frame()
    {
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CVolumeView);
        // On the heap, since the frame deletes itself when its window is destroyed.
        auto *frame = new CMainFrame;
        EXPECT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context));
        // Sends the view its first update, makes it the active view and shows the frame.
        frame->InitialUpdateFrame(nullptr, TRUE);
        adopt(frame);
        return *frame;
    }

    // Hands the frame to TearDown for closing. One frame is remembered, so a second call replaces
    // the first.
    void adopt(CFrameWnd *frame)
    {
        frame_ = frame;
        frame_hwnd_ = frame->m_hWnd;
    }

    // Handles what is queued and returns without waiting. It does not call PreTranslateMessage, so
    // accelerator keys are not turned into commands here.
    static void pump()
    {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
    }

    // Puts input in as if a person had made it; the tests call pump() afterwards to have it
    // handled. A failed assertion leaves this function only, and the test goes on.
    static void input(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        ASSERT_TRUE(win32::ui::deliver_input(window, message, wParam, lParam));
    }

    // Where a child lies in its frame's client area.
    static CRect place_of(HWND child)
    {
        // Both corners are mapped from the screen to the direct parent's client area, as two
        // points. A child at screen (110, 80) in a client area that starts at (100, 50) gets left
        // 10 and top 30.
        CRect rect;
        ::GetWindowRect(child, rect);
        ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT *>(static_cast<RECT *>(rect)), 2);
        return rect;
    }

    // Left and top are 0 in a client rectangle, so right and bottom are also its width and height.
    static CRect client_of(HWND window)
    {
        CRect rect;
        ::GetClientRect(window, rect);
        return rect;
    }

private:
    CFrameWnd *frame_ = nullptr;
    HWND frame_hwnd_ = nullptr;
};

} // namespace frame_test
