// The link's description: IUnknown and IShellLinkA.
#include "win32/shell32/ShellLink.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace win32::shell {
namespace {

// The getters' contract: the text, cut to the buffer, always terminated.
HRESULT copy_out(const std::string &text, LPSTR buffer, int capacity)
{
    // A capacity of 0 would make the subtraction below -1, a huge size_t, so it has to be refused
    // first.
    if (buffer == nullptr || capacity <= 0)
        return E_INVALIDARG;
    // With a capacity of 4, "notes" is stored as "not" and a terminator. The result is still S_OK,
    // so the caller isn't told of the cut.
    size_t length = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return S_OK;
}

bool is_drive_path(const char *path)
{
    // Clearing bit 0x20 turns a lower case ASCII letter into upper case: 'c' (0x63) becomes 'C'
    // (0x43), so one range test covers both.
    char letter = static_cast<char>(path[0] & ~0x20);
    return letter >= 'A' && letter <= 'Z' && path[1] == ':' && path[2] == '\\';
}

void fill_find_data(const LinkTarget &target, WIN32_FIND_DATAA &data)
{
    // Fields the link has no value for, such as the high half of the size and the short name, must
    // read as zero.
    std::memset(&data, 0, sizeof(data));
    data.dwFileAttributes = target.attributes;
    data.ftCreationTime = target.creation_time;
    data.ftLastAccessTime = target.access_time;
    data.ftLastWriteTime = target.write_time;
    data.nFileSizeLow = target.file_size;
    std::string name = target.path.substr(target.path.find_last_of('\\') + 1);
    copy_out(name, data.cFileName, sizeof(data.cFileName));
}

} // namespace

HRESULT create_shell_link(REFIID riid, void **object)
{
    auto link = std::make_unique<ShellLink>();
    HRESULT result = link->QueryInterface(riid, object);
    // The caller's reference, when it got one, is now the only one.
    link.release()->Release();
    return result;
}

STDMETHODIMP ShellLink::QueryInterface(REFIID riid, void **ppvObject)
{
    if (ppvObject == nullptr)
        return E_POINTER;
    // The two interfaces are separate bases with their own addresses in the object, so each needs
    // its own cast. IUnknown is answered by the same base each time, as COM compares that pointer
    // to tell whether two objects are one.
    if (riid == IID_IUnknown || riid == IID_IShellLinkA)
        *ppvObject = static_cast<IShellLinkA *>(this);
    else if (riid == IID_IPersistFile || riid == IID_IPersist)
        *ppvObject = static_cast<IPersistFile *>(this);
    else
        *ppvObject = nullptr;
    if (*ppvObject == nullptr)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) ShellLink::AddRef()
{
    return ++references_;
}

STDMETHODIMP_(ULONG) ShellLink::Release()
{
    // The count is kept in a local because the object, references_ included, may be gone by the
    // return.
    ULONG left = --references_;
    if (left == 0)
        std::unique_ptr<ShellLink> last(this);
    return left;
}

// A refused text leaves both the field and dirty_ as they were. Setting the same text again still
// marks the link as changed.
HRESULT ShellLink::set_text(std::string &field, LPCSTR text)
{
    if (text == nullptr || !fits_link_string(text))
        return E_INVALIDARG;
    field = text;
    dirty_ = true;
    return S_OK;
}

// The link keeps one form of its path, with no short names or environment strings in it, so
// every form the flags may ask for is that one.
STDMETHODIMP ShellLink::GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATAA *pfd, DWORD)
{
    // The path buffer is required even by a caller that only wants the find data; if it is
    // refused, pfd is not touched.
    HRESULT copied = copy_out(link_.target.path, pszFile, cch);
    if (FAILED(copied))
        return copied;
    if (pfd != nullptr)
        fill_find_data(link_.target, *pfd);
    // A link without a path gives an empty string and S_FALSE, which still passes a SUCCEEDED
    // test.
    return link_.target.path.empty() ? S_FALSE : S_OK;
}

STDMETHODIMP ShellLink::GetDescription(LPSTR pszName, int cch)
{
    return copy_out(link_.description, pszName, cch);
}

STDMETHODIMP ShellLink::SetDescription(LPCSTR pszName)
{
    return set_text(link_.description, pszName);
}

STDMETHODIMP ShellLink::GetWorkingDirectory(LPSTR pszDir, int cch)
{
    return copy_out(link_.working_directory, pszDir, cch);
}

STDMETHODIMP ShellLink::SetWorkingDirectory(LPCSTR pszDir)
{
    return set_text(link_.working_directory, pszDir);
}

STDMETHODIMP ShellLink::GetArguments(LPSTR pszArgs, int cch)
{
    return copy_out(link_.arguments, pszArgs, cch);
}

STDMETHODIMP ShellLink::SetArguments(LPCSTR pszArgs)
{
    return set_text(link_.arguments, pszArgs);
}

STDMETHODIMP ShellLink::GetIconLocation(LPSTR pszIconPath, int cch, int *piIcon)
{
    // Checked before the copy, so a call without an index pointer writes nothing to the buffer.
    if (piIcon == nullptr)
        return E_INVALIDARG;
    HRESULT copied = copy_out(link_.icon_location, pszIconPath, cch);
    if (SUCCEEDED(copied))
        *piIcon = link_.icon_index;
    return copied;
}

STDMETHODIMP ShellLink::SetIconLocation(LPCSTR pszIconPath, int iIcon)
{
    // The index is stored only after the path is accepted, so the two stay a matching pair.
    HRESULT set = set_text(link_.icon_location, pszIconPath);
    if (SUCCEEDED(set))
        link_.icon_index = iIcon;
    return set;
}

// The link records a file on a drive by its local path; paths of other forms are not taken.
STDMETHODIMP ShellLink::SetPath(LPCSTR pszFile)
{
    // The null test must precede strlen. "C:", "a.txt" and "\\server\share" are all refused, and
    // the link keeps its earlier target.
    if (pszFile == nullptr || std::strlen(pszFile) < 3 || !is_drive_path(pszFile) || !fits_link_string(pszFile))
        return E_INVALIDARG;
    // The target's details are taken now; GetPath later answers from this record and doesn't look
    // at the file again.
    link_.target = query_link_target(pszFile);
    dirty_ = true;
    return S_OK;
}

} // namespace win32::shell
