// The shell link object: IShellLinkA to describe the link, IPersistFile to keep it in a .lnk
// file. It lives in one thread's apartment, as the shell's own does, and takes no lock.
#pragma once

#include "win32/shell32/ShellLinkFile.h"

#include <shobjidl.h>

#include <atomic>
#include <string>

namespace win32::shell {

class ShellLink final : public IShellLinkA, public IPersistFile {
public:
    ShellLink() = default;
    ~ShellLink() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void **ppvObject) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATAA *pfd, DWORD fFlags) override;
    STDMETHODIMP GetDescription(LPSTR pszName, int cch) override;
    STDMETHODIMP SetDescription(LPCSTR pszName) override;
    STDMETHODIMP GetWorkingDirectory(LPSTR pszDir, int cch) override;
    STDMETHODIMP SetWorkingDirectory(LPCSTR pszDir) override;
    STDMETHODIMP GetArguments(LPSTR pszArgs, int cch) override;
    STDMETHODIMP SetArguments(LPCSTR pszArgs) override;
    STDMETHODIMP GetIconLocation(LPSTR pszIconPath, int cch, int *piIcon) override;
    STDMETHODIMP SetIconLocation(LPCSTR pszIconPath, int iIcon) override;
    STDMETHODIMP SetPath(LPCSTR pszFile) override;

    STDMETHODIMP GetClassID(CLSID *pClassID) override;
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(LPCOLESTR pszFileName, DWORD dwMode) override;
    STDMETHODIMP Save(LPCOLESTR pszFileName, BOOL fRemember) override;
    STDMETHODIMP SaveCompleted(LPCOLESTR pszFileName) override;

private:
    HRESULT set_text(std::string &field, LPCSTR text);

    std::atomic<ULONG> references_{1};
    ShellLinkData link_;
    std::u16string current_file_;
    bool dirty_ = false;
};

// The class object's part: a new link, asked for one of its interfaces.
HRESULT create_shell_link(REFIID riid, void **object);

// What a link records of a target on a drive: its find data and its volume.
LinkTarget query_link_target(const std::string &path);

} // namespace win32::shell
