// CFrameWnd's life: made from one resource id, its view made inside it, shown, closed.
#include <afxwin.h>

#include "FrameHelpers.h"

#include <map>
#include <mutex>
#include <string>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

namespace {

constexpr DWORD default_view_style = WS_CHILD | WS_VISIBLE | WS_BORDER;

// Frames of one icon share a class that carries it; a frame without one has the plain class.
const char *frame_class_for(UINT nIDResource)
{
    static std::mutex lock;
    static std::map<HICON, std::string> classes;
    HICON icon = nIDResource ? ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)) : nullptr;
    std::lock_guard guard(lock);
    auto [entry, added] = classes.try_emplace(icon, "AfxFrameOrView");
    if (added) {
        // Appended piece by piece: GCC 12's optimised build misreads the concatenation.
        if (icon) {
            entry->second += ':';
            entry->second += std::to_string(reinterpret_cast<UINT_PTR>(icon));
        }
        WNDCLASSA frame_class{};
        frame_class.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        frame_class.lpfnWndProc = AfxWndProc;
        frame_class.hInstance = AfxGetInstanceHandle();
        frame_class.hIcon = icon;
        frame_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        frame_class.lpszClassName = entry->second.c_str();
        ::RegisterClassA(&frame_class);
    }
    return entry->second.c_str();
}

} // namespace

namespace mfc {

const char *frame_or_view_class(UINT nIDIcon)
{
    return frame_class_for(nIDIcon);
}

} // namespace mfc

CFrameWnd::CFrameWnd()
{
    m_bAutoMenuEnable = TRUE;
}

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT &cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = frame_class_for(m_nIDResource);
    // A document's name goes before the program's, as the shell shows it.
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect,
                       CWnd *pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext *pContext)
{
    HMENU menu = nullptr;
    if (lpszMenuName && !(menu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName)))
        return FALSE;
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    m_hMenuDefault = menu;
    // rectDefault leaves both the place and the size to the system.
    bool placed_by_system = rect.left == CW_USEDEFAULT;
    int width = placed_by_system ? CW_USEDEFAULT : rect.right - rect.left;
    int height = placed_by_system ? CW_USEDEFAULT : rect.bottom - rect.top;
    // A refused creation has deleted the frame by now: only what is on the stack is used after it.
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, width, height,
                  pParentWnd ? pParentWnd->m_hWnd : nullptr, menu, pContext)) {
        if (menu)
            ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd *pParentWnd, CCreateContext *pContext)
{
    m_nIDResource = nIDResource;
    CString full;
    full.LoadString(nIDResource);
    CString title;
    AfxExtractSubString(title, full, 0);
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCEA(nIDResource), 0, pContext))
        return FALSE;
    m_hAccelTable = ::LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
    if (!pContext)
        mfc::send_to_descendants(m_hWnd, WM_INITIALUPDATE, 0, 0);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    auto *context = static_cast<CCreateContext *>(lpCreateStruct->lpCreateParams);
    if (!OnCreateClient(lpCreateStruct, context))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext *pContext)
{
    return !pContext || !pContext->m_pNewViewClass || CreateView(pContext) != nullptr;
}

CWnd *CFrameWnd::CreateView(CCreateContext *pContext, UINT nID)
{
    auto *view = dynamic_cast<CWnd *>(pContext->m_pNewViewClass->CreateObject());
    if (!view)
        return nullptr;
    // A view that fails to be made has deleted itself once its window went.
    if (!view->CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, default_view_style, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    return view;
}

void CFrameWnd::InitialUpdateFrame(CDocument *, BOOL bMakeVisible)
{
    CView *view = m_pViewActive;
    if (!view)
        view = dynamic_cast<CView *>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
    if (view && !m_pViewActive)
        SetActiveView(view, FALSE);
    if (bMakeVisible) {
        mfc::send_to_descendants(m_hWnd, WM_INITIALUPDATE, 0, 0);
        // The program's first frame shows as the program was started; later ones as they are.
        int show = -1;
        CWinApp *app = AfxGetApp();
        if (app && app->m_pMainWnd == this) {
            show = app->m_nCmdShow;
            app->m_nCmdShow = -1;
        }
        ActivateFrame(show);
        if (view)
            view->OnActivateView(TRUE, view, view);
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1)
        nCmdShow = IsWindowVisible() ? (::IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOW) : SW_SHOWNORMAL;
    ShowWindow(nCmdShow);
    ::SetForegroundWindow(m_hWnd);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CDocument *document = GetActiveDocument();
    if (!bAddToTitle || !(GetStyle() & FWS_ADDTOTITLE) || !document) {
        SetWindowText(m_strTitle);
        return;
    }
    const CString &name = document->GetTitle();
    SetWindowText((GetStyle() & FWS_PREFIXTITLE) ? name + " - " + m_strTitle : m_strTitle + " - " + name);
}

void CFrameWnd::SetActiveView(CView *pViewNew, BOOL bNotify)
{
    CView *previous = m_pViewActive;
    if (previous == pViewNew)
        return;
    m_pViewActive = pViewNew;
    if (bNotify && previous)
        previous->OnActivateView(FALSE, pViewNew, previous);
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, previous);
}

CDocument *CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

// Closing the program's main window closes its documents first; each may refuse.
void CFrameWnd::OnClose()
{
    CDocument *document = GetActiveDocument();
    if (document && !document->CanCloseFrame(this))
        return;
    CWinApp *app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // A frame without a document of its own asks for every document at once.
        if (!document && !app->SaveAllModified())
            return;
        HWND self = m_hWnd;
        app->CloseAllDocuments(FALSE);
        // The documents' going may have taken this frame, object and all, with them.
        if (!::IsWindow(self))
            return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy()
{
    delete this;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

BOOL CFrameWnd::PreTranslateMessage(MSG *pMsg)
{
    bool key = pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST;
    return key && m_hAccelTable && ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg);
}

// Commands go to the active view (and its document), then the frame, then the application.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void *pExtra, void *pHandlerInfo)
{
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp *app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// A control's command is its own to handle first. A menu item's or accelerator's command
// carries no control; its code is the command's.
BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    LRESULT answer = 0;
    auto control = reinterpret_cast<HWND>(lParam);
    if (control && control != m_hWnd && ReflectToChild(control, WM_COMMAND, wParam, lParam, &answer))
        return TRUE;
    int code = lParam == 0 ? CN_COMMAND : HIWORD(wParam);
    return OnCmdMsg(LOWORD(wParam), code, nullptr, nullptr);
}
