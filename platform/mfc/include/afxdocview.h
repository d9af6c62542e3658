// Documents and their views, the templates that make a document with its frame and view, and
// the command line that says which document a program opens first.
#pragma once

#include "afxframe.h"

#include <vector>

class CView;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    BOOL m_bAutoDelete = TRUE;

    ~CDocument() override;

    const CString &GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR lpszTitle);
    const CString &GetPathName() const { return m_strPathName; }
    // The title becomes the file's name without its folder.
    virtual void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE);
    CDocTemplate *GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    void AddView(CView *pView);
    void RemoveView(CView *pView);
    const std::vector<CView *> &GetViews() const { return m_views; }
    // Every view but the sender hears OnUpdate.
    void UpdateAllViews(CView *pSender, LPARAM lHint = 0L, CObject *pHint = nullptr);

    // A new document starts empty. The framework reads and writes no file itself: a document
    // that keeps data reads it in OnOpenDocument and writes it in OnSaveDocument.
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    virtual BOOL OnSaveDocument(LPCTSTR lpszPathName);
    // Closes its frames and, when it deletes itself, goes.
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // Asks whether to save a modified document: FALSE when the person cancels or the save fails.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd *pFrame);
    // A document left without views closes itself.
    virtual void OnChangedViewList();

protected:
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate *m_pDocTemplate = nullptr;
    BOOL m_bModified = FALSE;

private:
    friend class CDocTemplate;
    std::vector<CView *> m_views;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CDocument *GetDocument() const { return m_pDocument; }
    CFrameWnd *GetParentFrame() const;

    virtual void OnDraw(CDC *pDC) = 0;
    virtual void OnInitialUpdate();
    // What changed in the document; by default the whole view is drawn again.
    virtual void OnUpdate(CView *pSender, LPARAM lHint, CObject *pHint);
    virtual void OnActivateView(BOOL bActivate, CView *pActivateView, CView *pDeactiveView);
    virtual void OnPrepareDC(CDC *pDC);

    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, void *pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT &cs) override;
    void PostNcDestroy() override;

protected:
    CDocument *m_pDocument = nullptr;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    friend class CDocument;
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // The parts of the template's string "Program\nDocument\nNew name\nFilter\n.ext\nType id\nType name".
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    ~CDocTemplate() override;

    BOOL GetDocString(CString &rString, DocStringIndex index) const;
    UINT GetResourceID() const { return m_nIDResource; }

    virtual CDocument *OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual CDocument *CreateNewDocument();
    virtual CFrameWnd *CreateNewFrame(CDocument *pDoc, CFrameWnd *pOther);
    virtual void InitialUpdateFrame(CFrameWnd *pFrame, CDocument *pDoc, BOOL bMakeVisible = TRUE);
    virtual void AddDocument(CDocument *pDoc);
    virtual void RemoveDocument(CDocument *pDoc);
    virtual void SetDefaultTitle(CDocument *pDocument);
    // Closes every document, each asked first unless bEndSession.
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass *pDocClass, CRuntimeClass *pFrameClass, CRuntimeClass *pViewClass);

    UINT m_nIDResource;
    CRuntimeClass *m_pDocClass;
    CRuntimeClass *m_pFrameClass;
    CRuntimeClass *m_pViewClass;
    CString m_strDocStrings;
    std::vector<CDocument *> m_documents;
};

// One document at a time: a new one takes the place, and the frame, of the one before.
class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass *pDocClass, CRuntimeClass *pFrameClass,
                       CRuntimeClass *pViewClass);

    CDocument *OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    CDocument *GetOnlyDocument() const { return m_documents.empty() ? nullptr : m_documents.front(); }

private:
    CDocument *ReuseDocument(CDocument *pDocument, LPCTSTR lpszPathName);
    CDocument *OpenNewDocument(LPCTSTR lpszPathName, BOOL bMakeVisible);
};

class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

    // One argument of the command line: a flag (after '/' or '-') or a file name.
    virtual void ParseParam(const char *pszParam, BOOL bFlag, BOOL bLast);

private:
    void ParseParamFlag(const char *pszParam);
    void ParseParamNotFlag(const char *pszParam);
    void ParseLast(BOOL bLast);
    int m_nPrintArguments = 0;
};
