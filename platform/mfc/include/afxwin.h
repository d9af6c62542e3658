// The framework's window classes: command targets with message maps, windows over the model's
// handles, threads and the application object.
//
// A program starts from its main: it defines one global object of its CWinApp class (theApp)
// and its main hands the start to the framework, which runs InitInstance and the message loop
// and returns ExitInstance's code:
//
//     CKorvanaApp theApp;
//     int main(int, char **) { return AfxWinMain(GetModuleHandleA(nullptr), nullptr, AfxGetCommandArguments(), SW_SHOWDEFAULT); }
#pragma once

#include "afx.h"
#include "afxmsgmap.h"
#include "atltypes.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CWnd;
class CCmdUI;
class CMenu;
class CWinThread;

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Finds the handler of a command (nCode CN_COMMAND, CN_UPDATE_COMMAND_UI or a control's
    // notification code) or of a notification (nCode MAKELONG(code, WM_NOTIFY)) in this object's
    // map and its bases', and calls it. TRUE when one took it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, void *pHandlerInfo);

    // The wait cursor while something takes long. Calls nest, the cursor before the first comes
    // back after the last EndWaitCursor, and RestoreWaitCursor shows it again after something
    // (a message box) set another.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP *GetThisMessageMap();
    virtual const AFX_MSGMAP *GetMessageMap() const;
    friend class CWnd;

private:
    BOOL call_entry(const AFX_MSGMAP_ENTRY &entry, UINT message, UINT nID, void *pExtra);
};

// What OnNotify hands the route for a WM_NOTIFY: the header and where the answer goes.
struct AFX_NOTIFY {
    LRESULT *pResult;
    NMHDR *pNMHDR;
};

// What the route asks of a command's handler before a menu opens: the item's state to show.
// The item is a menu's (m_pMenu, at m_nIndex) or a control's (m_pOther).
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    CMenu *m_pMenu = nullptr;
    // Set while the item asked about opens a popup of its own; it is asked under its first
    // command's id and left as it is.
    CMenu *m_pSubMenu = nullptr;
    CWnd *m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks the target's handlers; a command nobody handles is disabled when bDisableIfNoHndler.
    BOOL DoUpdate(CCmdTarget *pTarget, BOOL bDisableIfNoHndler);
};

class CDC;
class CMenu;
class CScrollBar;
class CDataExchange;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    HWND m_hWnd = nullptr;
    // Whether a popup's items with neither an update handler nor a command handler on the
    // route are grayed when it opens (OnInitMenuPopup): a frame window turns it on.
    BOOL m_bAutoMenuEnable = FALSE;

    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd &) = delete;
    CWnd &operator=(const CWnd &) = delete;

    // The object of a handle: the permanent one, else a temporary one that lives until the
    // thread's next idle time. NULL for NULL.
    static CWnd *FromHandle(HWND hWnd);
    static CWnd *FromHandlePermanent(HWND hWnd);
    // Frees the thread's temporary objects.
    static void DeleteTempMap();
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }

    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect,
                        CWnd *pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT &rect,
                  CWnd *pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd *pParent);
    HWND UnsubclassWindow();

    virtual BOOL PreCreateWindow(CREATESTRUCT &cs);
    virtual void PreSubclassWindow();
    virtual BOOL PreTranslateMessage(MSG *pMsg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // The window's map, then for the thread's main window the application's.
    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, void *pHandlerInfo) override;
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    virtual void PostNcDestroy();
    // A control's own answer to what its parent got for it: WM_COMMAND and WM_NOTIFY before the
    // parent's map sees them, WM_DRAWITEM, WM_MEASUREITEM and WM_CTLCOLOR* when the parent's map
    // has no handler (or its handler calls the base). TRUE when the control took it; by default
    // the control's reflection entries (ON_NOTIFY_REFLECT, ON_CONTROL_REFLECT...) answer.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    // Hands what a parent got for its control to the control's object, if it has one: TRUE when
    // the control took it, its answer in *pResult.
    static BOOL ReflectToChild(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    // The message being handled, given to the window's original procedure.
    LRESULT Default();

    CWnd *GetDlgItem(int nID) const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    CWnd *GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    void SetWindowText(LPCTSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
    void GetWindowText(CString &rString) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE)
    {
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
    }
    BOOL SetWindowPos(const CWnd *pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
    {
        return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
    }
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    void ScreenToClient(LPRECT lpRect) const;
    void ClientToScreen(LPRECT lpRect) const;
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr)
    {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageA(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
    }
    void SetFont(HFONT hFont, BOOL bRedraw = TRUE)
    {
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), bRedraw);
    }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    CWnd *SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd *GetFocus() { return FromHandle(::GetFocus()); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
    // Over the owner, or for a window without one over the screen.
    void CenterWindow(CWnd *pAlternateOwner = nullptr);
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // Moves the controls' state into the members (TRUE) or the members into the controls; FALSE
    // when a value failed its check.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange *pDX);

protected:
    // The procedure the window had before the framework took its messages.
    WNDPROC m_pfnSuper = nullptr;

    virtual WNDPROC *GetSuperWndProcAddr() { return &m_pfnSuper; }

    // The reflection entries of this control's map for a message its parent got: TRUE when one
    // took it.
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC *pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnContextMenu(CWnd *pWnd, CPoint pos);
    // Runs each item's update handler along the command route (CCmdUI::DoUpdate), graying
    // the items nobody handles when m_bAutoMenuEnable; a system menu is left alone.
    afx_msg void OnInitMenuPopup(CMenu *pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg void OnSetFocus(CWnd *pOldWnd);
    afx_msg void OnKillFocus(CWnd *pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnActivate(UINT nState, CWnd *pWndOther, BOOL bMinimized);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO *lpMMI);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnSetCursor(CWnd *pWnd, UINT nHitTest, UINT message);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar);

    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
};

#include "afxdd.h"

// The procedure of every window the framework made or subclassed: it finds the window's object
// and lets it handle the message.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
};

#include "afxgdi.h"
#include "afxwindc.h"

#include "afxmenu.h"
#include "afxfile.h"

#include "afxcontrols.h"
#include "afxcombobox.h"
#include "afxmsctls.h"
#include "afxdialog.h"
#include "afxprsht.h"
#include "afxdlgs.h"

// A thread with its own message loop: the application's first thread, or one AfxBeginThread
// starts.
class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWnd *m_pMainWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    DWORD m_nThreadID = 0;

    CWinThread() = default;
    ~CWinThread() override;
    CWinThread(const CWinThread &) = delete;
    CWinThread &operator=(const CWinThread &) = delete;

    virtual BOOL InitInstance();
    // The message loop: idle work while the queue is empty, each message offered to
    // PreTranslateMessage before it is dispatched, until WM_QUIT; then ExitInstance's code.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG *pMsg);
    // Idle work, called with 0, 1, 2... while the queue stays empty; TRUE asks for more.
    virtual BOOL OnIdle(LONG lCount);
    // The thread's exit code: WM_QUIT's unless a program says otherwise.
    virtual int ExitInstance();
    virtual CWnd *GetMainWnd() { return m_pMainWnd; }

    // A thread started suspended runs from here; the count of suspensions before, as Windows answers.
    DWORD ResumeThread();
    int GetThreadPriority() const { return m_nPriority; }
    BOOL SetThreadPriority(int nPriority);

    // The message the loop handles now.
    const MSG *GetCurrentMessage() const { return &m_msgCur; }

protected:
    MSG m_msgCur{};

private:
    friend CWinThread *AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
    friend CWinThread *AfxBeginThread(CRuntimeClass *, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
    void Start(DWORD dwCreateFlags);
    void RunThread();

    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
    int m_nPriority = THREAD_PRIORITY_NORMAL;
    std::thread m_thread;
    std::mutex m_startLock;
    std::condition_variable m_started;
    DWORD m_nSuspendCount = 0;
};

// Starts a worker thread running pfnThreadProc(pParam), its return the exit code.
CWinThread *AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Starts a thread with a message loop: an object of the class, InitInstance, Run.
CWinThread *AfxBeginThread(CRuntimeClass *pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

#define AFX_IDS_APP_TITLE 0xE000

class CDocTemplate;
class CDocument;
class CCommandLineInfo;

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    LPCTSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;

    // The program's one application object; its name, else the string AFX_IDS_APP_TITLE, else
    // the module's name, is the program's name.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication();
    int ExitInstance() override;

    // Settings live under HKEY_CURRENT_USER\Software\<key>\<application>\<section> once a key
    // is set; without one they are neither read nor written.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCTSTR lpszSection);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    // A NULL entry removes the section, a NULL value the entry.
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    // The bytes in a buffer the caller frees with delete[].
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE *ppData, UINT *pBytes);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);
    // How many recent files the program keeps (the "Settings" section's MaxMRU, nMaxMRU by default).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    UINT m_nMaxMRU = 0;

    // Documents: the templates the program adds (the application owns them), the first of which
    // makes File New's document.
    void AddDocTemplate(CDocTemplate *pTemplate);
    virtual CDocument *OpenDocumentFile(LPCTSTR lpszFileName);
    // The arguments of m_lpCmdLine, one by one, to rCmdInfo.ParseParam.
    void ParseCommandLine(CCommandLineInfo &rCmdInfo);
    // Does what the command line asks: a new document, a file opened, or nothing. FALSE when the
    // program should not go on (no main window came of it).
    BOOL ProcessShellCommand(CCommandLineInfo &rCmdInfo);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    afx_msg void OnFileNew();

private:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;

    friend int AfxWinMain(HINSTANCE, HINSTANCE, LPTSTR, int);
    void SetCurrentHandles(HINSTANCE hInstance, LPTSTR lpCmdLine, int nCmdShow);

    CString m_strAppName;
    CString m_strRegistryKey;
};

CWinApp *AfxGetApp();
CWnd *AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// The program's command line after its own name, as WinMain receives it.
LPTSTR AfxGetCommandArguments();
// Runs the application object: InitApplication, InitInstance, Run; the code the program returns.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// Ends the thread's message loop the way PostQuitMessage does.
void AfxPostQuitMessage(int nExitCode);
HINSTANCE AfxLoadLibrary(LPCTSTR lpszModuleName);
BOOL AfxFreeLibrary(HINSTANCE hInstLib);

// Shows the text in a message box captioned with the program's name and returns the button
// chosen; nIDHelp is the help context, kept for the caller's sake (no help here).
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with the text of a string-table entry; an entry without text shows an empty box.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

// The module whose resources strings, menus and dialogs come from: the program's own until a
// language library takes its place.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);

// The program's name: the application object's, else its module's file name without folder
// and extension.
LPCTSTR AfxGetAppName();

// The frame, document and view classes.
#include "afxframe.h"
#include "afxdocview.h"
