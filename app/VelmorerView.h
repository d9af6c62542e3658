// The main window's view: its area stays blank; it receives the shell's drive notifications and
// hands them to the application object.
#pragma once

#include <afxwin.h>
#include <afxdocview.h>

class CVelmorerView : public CView {
    DECLARE_DYNCREATE(CVelmorerView)
public:
    CVelmorerView();
    ~CVelmorerView() override;

    void OnDraw(CDC *pDC) override;
    void OnInitialUpdate() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
