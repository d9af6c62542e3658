// Document templates: a document class, the frame that shows it and the view inside, made
// together from one resource id.
#include <afxwin.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass *pDocClass, CRuntimeClass *pFrameClass,
                           CRuntimeClass *pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
    // The string holds several names separated by newlines; GetDocString picks one by its
    // position.
    m_strDocStrings.LoadString(nIDResource);
}

CDocTemplate::~CDocTemplate()
{
    // Documents may outlive the template. Clearing the link keeps ~CDocument from calling
    // RemoveDocument on a template that is gone.
    for (CDocument *document : m_documents)
        document->m_pDocTemplate = nullptr;
}

BOOL CDocTemplate::GetDocString(CString &rString, DocStringIndex index) const
{
    return AfxExtractSubString(rString, m_strDocStrings, static_cast<int>(index));
}

CDocument *CDocTemplate::CreateNewDocument()
{
    auto *document = dynamic_cast<CDocument *>(m_pDocClass ? m_pDocClass->CreateObject() : nullptr);
    if (document)
        AddDocument(document);
    return document;
}

void CDocTemplate::AddDocument(CDocument *pDoc)
{
    m_documents.push_back(pDoc);
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument *pDoc)
{
    std::erase(m_documents, pDoc);
    pDoc->m_pDocTemplate = nullptr;
}

// A frame that fails to load has deleted itself.
CFrameWnd *CDocTemplate::CreateNewFrame(CDocument *pDoc, CFrameWnd *pOther)
{
    auto *frame = dynamic_cast<CFrameWnd *>(m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr);
    if (!frame)
        return nullptr;
    // Tells the frame being loaded which view class to create and which document to attach it to.
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    context.m_pCurrentFrame = pOther;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd *pFrame, CDocument *pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument *pDocument)
{
    CString title;
    // The template's own document name comes first, then the AFX_IDS_UNTITLED resource, then the
    // literal, so a title is found even without resources.
    if (!GetDocString(title, docName) || title.IsEmpty())
        if (!title.LoadString(AFX_IDS_UNTITLED))
            title = "Untitled";
    pDocument->SetTitle(title);
}

BOOL CDocTemplate::SaveAllModified()
{
    // Stops at the first document that refuses; those before it may already be saved. The copy
    // guards the loop against changes to m_documents during a prompt.
    for (CDocument *document : std::vector<CDocument *>(m_documents))
        if (!document->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // A closing document that deletes itself leaves m_documents through its destructor, which
    // would upset a loop over the list itself.
    for (CDocument *document : std::vector<CDocument *>(m_documents))
        document->OnCloseDocument();
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass *pDocClass, CRuntimeClass *pFrameClass,
                                       CRuntimeClass *pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CDocument *CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    if (CDocument *document = GetOnlyDocument()) {
        // A refusal here ends the open before the current document's contents are replaced.
        if (!document->SaveModified())
            return nullptr;
        return ReuseDocument(document, lpszPathName);
    }
    return OpenNewDocument(lpszPathName, bMakeVisible);
}

// The one document starts again in the frame it has.
CDocument *CSingleDocTemplate::ReuseDocument(CDocument *pDocument, LPCTSTR lpszPathName)
{
    if (lpszPathName) {
        // The path changes after a successful load, so a failed one does not put the new path and
        // title on the document.
        if (!pDocument->OnOpenDocument(lpszPathName))
            return nullptr;
        pDocument->SetPathName(lpszPathName);
    } else {
        // The default title goes in first, so that an OnNewDocument override can replace it.
        SetDefaultTitle(pDocument);
        if (!pDocument->OnNewDocument())
            return nullptr;
    }
    const auto &views = pDocument->GetViews();
    if (CFrameWnd *frame = views.empty() ? nullptr : views.front()->GetParentFrame())
        InitialUpdateFrame(frame, pDocument, TRUE);
    return pDocument;
}

// The document is kept while its frame is made, so a frame that fails leaves it to be deleted
// here; a document that fails to start takes its frame with it.
CDocument *CSingleDocTemplate::OpenNewDocument(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument *document = CreateNewDocument();
    if (!document)
        return nullptr;
    BOOL auto_delete = document->m_bAutoDelete;
    // Were the flag left on, losing its last view in a failed frame would make the document delete
    // itself through OnChangedViewList, and the delete below would hit it a second time.
    document->m_bAutoDelete = FALSE;
    CFrameWnd *frame = CreateNewFrame(document, nullptr);
    document->m_bAutoDelete = auto_delete;
    if (!frame) {
        delete document;
        return nullptr;
    }
    BOOL started;
    if (lpszPathName) {
        started = document->OnOpenDocument(lpszPathName);
        if (started)
            document->SetPathName(lpszPathName);
    } else {
        SetDefaultTitle(document);
        started = document->OnNewDocument();
    }
    // If the restored flag is TRUE, losing the last view along with the frame closes and deletes
    // the document, so neither pointer may be used afterwards.
    if (!started) {
        frame->DestroyWindow();
        return nullptr;
    }
    // Done after the start has succeeded, so m_pMainWnd is not set to a frame that was destroyed
    // for a failed start.
    CWinApp *app = AfxGetApp();
    if (app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    InitialUpdateFrame(frame, document, bMakeVisible);
    return document;
}
