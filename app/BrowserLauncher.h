// Starts the user's web browser, as the system's http handler names it, on a page.
#pragma once

#include <afx.h>

class BrowserLauncher {
public:
    // The browser's program, found on first use; empty when no http handler is registered.
    CString GetBrowserPath();
    // With `useBrowser`, the browser is started with the URL as its argument; otherwise the URL
    // (a document path) goes to the system's opener for it.
    void Open(const CString &url, BOOL useBrowser);

private:
    CString m_BrowserPath;
};

// The program in a handler's command line: the quoted text when it starts with a quote, else the
// shortest blank-ended start that names an existing file, else the text up to the first blank.
CString ProgramOfCommandLine(const CString &command);
