// The application's documents: its templates, File New, and the start the command line asks for.
#include <afxwin.h>

#include <string>
#include <vector>

namespace {

// The arguments of a command line: split at blanks, a quoted stretch kept whole without its quotes.
std::vector<std::string> arguments_of(const char *line)
{
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false, started = false;
    for (const char *at = line ? line : ""; *at; ++at) {
        if (*at == '"') {
            quoted = !quoted;
            started = true;
        } else if ((*at == ' ' || *at == '\t') && !quoted) {
            if (started)
                arguments.push_back(std::move(current));
            current.clear();
            started = false;
        } else {
            current += *at;
            started = true;
        }
    }
    if (started)
        arguments.push_back(std::move(current));
    return arguments;
}

} // namespace

void CWinApp::AddDocTemplate(CDocTemplate *pTemplate)
{
    m_templates.emplace_back(pTemplate);
}

void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

CDocument *CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    return m_templates.empty() ? nullptr : m_templates.front()->OpenDocumentFile(lpszFileName);
}

BOOL CWinApp::SaveAllModified()
{
    for (const auto &document_template : m_templates)
        if (!document_template->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (const auto &document_template : m_templates)
        document_template->CloseAllDocuments(bEndSession);
}

void CWinApp::ParseCommandLine(CCommandLineInfo &rCmdInfo)
{
    std::vector<std::string> arguments = arguments_of(m_lpCmdLine);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        bool flag = !argument.empty() && (argument[0] == '/' || argument[0] == '-');
        rCmdInfo.ParseParam(flag ? argument.c_str() + 1 : argument.c_str(), flag, i + 1 == arguments.size());
    }
}

// A new document goes through the command route first, so a program's own File New handler
// runs as if the person had chosen it.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo &rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    default:
        return FALSE;
    }
}
