// The command line a program was started with: flags after '/' or '-', else the file to open;
// "/p file" prints it, "/pt file printer driver port" prints it elsewhere.
#include <afxwin.h>

#include <strings.h>

void CCommandLineInfo::ParseParam(const char *pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char *pszParam)
{
    if (strcasecmp(pszParam, "pt") == 0) {
        m_nShellCommand = FilePrintTo;
        m_nPrintArguments = 0;
    } else if (strcasecmp(pszParam, "p") == 0) {
        m_nShellCommand = FilePrint;
    } else if (strcasecmp(pszParam, "dde") == 0) {
        m_nShellCommand = FileDDE;
    } else if (strcasecmp(pszParam, "Register") == 0 || strcasecmp(pszParam, "Regserver") == 0) {
        m_nShellCommand = AppRegister;
    } else if (strcasecmp(pszParam, "Unregister") == 0 || strcasecmp(pszParam, "Unregserver") == 0) {
        m_nShellCommand = AppUnregister;
    } else if (strcasecmp(pszParam, "Embedding") == 0) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (strcasecmp(pszParam, "Automation") == 0) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    } else if (strcasecmp(pszParam, "nologo") == 0) {
        m_bShowSplash = FALSE;
    }
}

// The file comes first; printing to a printer names it, its driver and its port after it.
void CCommandLineInfo::ParseParamNotFlag(const char *pszParam)
{
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        return;
    }
    if (m_nShellCommand != FilePrintTo)
        return;
    CString *next[] = {&m_strPrinterName, &m_strDriverName, &m_strPortName};
    if (m_nPrintArguments < 3)
        *next[m_nPrintArguments++] = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}
