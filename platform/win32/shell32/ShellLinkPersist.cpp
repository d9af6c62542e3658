// The link in its file: IPersistFile over the machine's file calls.
#include "win32/shell32/ShellLink.h"

#include "host/common/Utf16.h"

#include <windows.h>

namespace win32::shell {
namespace {

// Far above any link the object writes; a bigger file is not a link.
constexpr DWORD largest_link_file = 1u << 20;

HRESULT last_error_result()
{
    DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

HRESULT read_link_file(const std::string &name, std::vector<BYTE> &content)
{
    FileHandle file(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.valid())
        return last_error_result();
    BYTE chunk[4096];
    DWORD got = 0;
    do {
        if (!ReadFile(file.get(), chunk, sizeof(chunk), &got, nullptr))
            return last_error_result();
        content.insert(content.end(), chunk, chunk + got);
        if (content.size() > largest_link_file)
            return E_FAIL;
    } while (got != 0);
    return S_OK;
}

HRESULT write_link_file(const std::string &name, const std::vector<BYTE> &content)
{
    FileHandle file(
        CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return last_error_result();
    DWORD written = 0;
    if (!WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr))
        return last_error_result();
    if (written != content.size())
        return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    return S_OK;
}

} // namespace

STDMETHODIMP ShellLink::GetClassID(CLSID *pClassID)
{
    if (pClassID == nullptr)
        return E_POINTER;
    *pClassID = CLSID_ShellLink;
    return S_OK;
}

STDMETHODIMP ShellLink::IsDirty()
{
    return dirty_ ? S_OK : S_FALSE;
}

STDMETHODIMP ShellLink::Load(LPCOLESTR pszFileName, DWORD)
{
    if (pszFileName == nullptr)
        return E_INVALIDARG;
    std::vector<BYTE> content;
    HRESULT read = read_link_file(host::utf8_of(pszFileName), content);
    if (FAILED(read))
        return read;
    std::optional<ShellLinkData> link = decode_shell_link(content);
    if (!link)
        return E_FAIL;
    link_ = std::move(*link);
    current_file_ = pszFileName;
    dirty_ = false;
    return S_OK;
}

// Without a name the link goes back to the file it came from or was last saved to; with
// fRemember that file becomes the given one, while a copy saved elsewhere leaves it alone.
STDMETHODIMP ShellLink::Save(LPCOLESTR pszFileName, BOOL fRemember)
{
    std::u16string name = pszFileName ? std::u16string(pszFileName) : current_file_;
    if (name.empty())
        return E_INVALIDARG;
    HRESULT written = write_link_file(host::utf8_of(name), encode_shell_link(link_));
    if (FAILED(written))
        return written;
    if (fRemember || pszFileName == nullptr) {
        current_file_ = name;
        dirty_ = false;
    }
    return S_OK;
}

STDMETHODIMP ShellLink::SaveCompleted(LPCOLESTR)
{
    return S_OK;
}

} // namespace win32::shell
