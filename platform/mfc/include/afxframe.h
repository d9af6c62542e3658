// The frame window: a program's main window with its menu, accelerators, icon and title from one
// resource id, its control bars laid around the view it hosts, the prompts of menu items and
// buttons in its status bar, and commands routed view, document, frame, application.
#pragma once

#include "afxres.h"

#include <vector>

class CControlBar;
class CDocument;
class CDocTemplate;
class CView;
class CFrameWnd;

// What a frame needs to make its view and join it to its document.
struct CCreateContext {
    CRuntimeClass *m_pNewViewClass = nullptr;
    CDocument *m_pCurrentDoc = nullptr;
    CDocTemplate *m_pNewDocTemplate = nullptr;
    CView *m_pLastView = nullptr;
    CFrameWnd *m_pCurrentFrame = nullptr;
};

// Piece iSubString of a text split at chSep (a string resource's "Title\nDocument\n..."); FALSE,
// and an empty piece, when the text has fewer pieces.
BOOL AfxExtractSubString(CString &rString, LPCTSTR lpszFullString, int iSubString, char chSep = '\n');

// A frame's title shows its document's: "Document - Program".
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    static const CRect rectDefault;

    CString m_strTitle;

    // Commands nobody handles are disabled in a frame's menus and bars (m_bAutoMenuEnable).
    CFrameWnd();
    ~CFrameWnd() override;

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT &rect = rectDefault, CWnd *pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext *pContext = nullptr);
    // The menu, accelerators and icon of id nIDResource, and its string "Title\n...": the part
    // before the first line break is the frame's title. FALSE when any step fails, OnCreate's
    // refusal included; the frame object is then already gone.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd *pParentWnd = nullptr, CCreateContext *pContext = nullptr);

    // Lays the control bars along their sides and gives the view what is left.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual void ActivateFrame(int nCmdShow = -1);
    void InitialUpdateFrame(CDocument *pDoc, BOOL bMakeVisible);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);

    CView *GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView *pViewNew, BOOL bNotify = TRUE);
    virtual CDocument *GetActiveDocument();

    // The text in the message bar's first pane; an id shows the prompt of its string, the part
    // before a line break.
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    virtual CWnd *GetMessageBar();
    // The prompt and the tip a command's string holds: "Prompt\nTip".
    virtual void GetMessageString(UINT nID, CString &rMessage) const;

    // Docking: the sides bars may be docked to, and a bar docked to one of them (AFX_IDW_DOCKBAR_*;
    // 0 takes the first side both allow).
    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar *pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void ShowControlBar(CControlBar *pBar, BOOL bShow, BOOL bDelay);
    CControlBar *GetControlBar(UINT nID);
    void AddControlBar(CControlBar *pBar);
    void RemoveControlBar(CControlBar *pBar);

    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, void *pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreCreateWindow(CREATESTRUCT &cs) override;
    BOOL PreTranslateMessage(MSG *pMsg) override;
    void PostNcDestroy() override;

protected:
    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;
    DWORD m_dwDockStyle = 0;

    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext *pContext);
    CWnd *CreateView(CCreateContext *pContext, UINT nID = AFX_IDW_PANE_FIRST);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR *pNMHDR, LRESULT *pResult);
    // The Caps Lock, Num Lock and Scroll Lock indicators show while their key's light is on.
    afx_msg void OnUpdateKeyIndicator(CCmdUI *pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    struct DockedBar {
        CControlBar *bar;
        DWORD side; // CBRS_ALIGN_* once docked, 0 while the bar keeps its own alignment
    };
    void ShowMenuPrompt(UINT nID);
    void EndMenuPrompt();
    CRect PlaceBars(CRect area);

    CView *m_pViewActive = nullptr;
    std::vector<DockedBar> m_bars;
    UINT m_nIDResource = 0;
};
