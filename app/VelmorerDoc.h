// The single document of the main window's template; it holds and shows nothing, as the user
// works in the frame's two panes.
#pragma once

#include <afxwin.h>
#include <afxdocview.h>

class CVelmorerDoc : public CDocument {
    DECLARE_DYNCREATE(CVelmorerDoc)
public:
    CVelmorerDoc();
    ~CVelmorerDoc() override;
    BOOL OnNewDocument() override;
};
