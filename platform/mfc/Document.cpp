// A document: its title and file, its modified flag, and the views that show it. A document
// left without views closes itself unless the program keeps it (m_bAutoDelete).
#include <afxwin.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::~CDocument()
{
    // Views that outlive the document must not follow a pointer to it; the template likewise drops
    // it from its list.
    for (CView *view : m_views)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    for (CView *view : m_views)
        if (CFrameWnd *frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL)
{
    m_strPathName = lpszPathName;
    CString title = m_strPathName;
    // ReverseFind gives -1 when there is no separator, so Mid(0) keeps the whole name;
    // C:\docs\a.txt has its last one at 7 and gives a.txt.
    int slash = std::max(title.ReverseFind('\\'), title.ReverseFind('/'));
    SetTitle(title.Mid(slash + 1));
}

void CDocument::AddView(CView *pView)
{
    m_views.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView *pView)
{
    std::erase(m_views, pView);
    pView->m_pDocument = nullptr;
    // Comes last because it may close and delete this document.
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    if (m_views.empty() && m_bAutoDelete)
        OnCloseDocument();
}

void CDocument::UpdateAllViews(CView *pSender, LPARAM lHint, CObject *pHint)
{
    // Works on a copy, so that an OnUpdate which adds or removes a view does not break the loop.
    for (CView *view : std::vector<CView *>(m_views))
        if (view != pSender)
            view->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName = "";
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR)
{
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::DeleteContents() {}

// The frames go first; the document stays while they do, and deletes itself after them.
void CDocument::OnCloseDocument()
{
    BOOL auto_delete = m_bAutoDelete;
    // With the flag on, removing the last view would enter this method again through
    // OnChangedViewList and delete the document inside the loop.
    m_bAutoDelete = FALSE;
    while (!m_views.empty()) {
        CView *view = m_views.front();
        CFrameWnd *frame = view->GetParentFrame();
        if (frame)
            frame->DestroyWindow();
        else
            view->DestroyWindow();
        // A view that has not removed itself is taken off here, or the loop would not end.
        if (!m_views.empty() && m_views.front() == view)
            RemoveView(view);
    }
    m_bAutoDelete = auto_delete;
    DeleteContents();
    // Nothing may touch the members after this, in callers as well.
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    switch (AfxMessageBox("Save changes to " + name + "?", MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    // FALSE tells the caller to stop what it was about to do. Answering No returns TRUE without
    // saving, and Yes returns whatever the save reports.
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return OnSaveDocument(m_strPathName);
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd *pFrame)
{
    // Another frame still showing the document keeps it open without asking.
    for (CView *view : m_views)
        if (view->GetParentFrame() != pFrame)
            return TRUE;
    return SaveModified();
}
