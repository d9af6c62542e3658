// The application's settings in the registry, where and as the framework has always kept them:
// HKEY_CURRENT_USER\Software\<key>\<application>\<section>, strings as REG_SZ, numbers as
// REG_DWORD, bytes as REG_BINARY.
#include <afxwin.h>

#include <cstring>
#include <vector>

namespace {

// An open key closed when it goes.
class Key {
public:
    // Takes ownership of the handle; null is allowed and stands for a key that could not be
    // opened.
    explicit Key(HKEY key = nullptr) : key_(key) {}
    ~Key()
    {
        if (key_)
            RegCloseKey(key_);
    }
    // A copy would close the same handle twice.
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }

private:
    HKEY key_;
};

// Opens the key, or creates it if it is missing. A null parent gives null, so callers can chain
// calls and test only the last result.
HKEY create_key(HKEY parent, LPCTSTR path)
{
    HKEY key = nullptr;
    if (!parent || RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                   nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// The value's bytes and type, or nothing for a missing value.
bool read_value(HKEY key, LPCTSTR entry, DWORD &type, std::vector<BYTE> &data)
{
    DWORD size = 0;
    // The first query asks only for the size, so that the buffer can be made to fit before the
    // second one reads the bytes.
    if (RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    data.resize(size);
    return RegQueryValueExA(key, entry, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
}

// A null key gives FALSE, so writers need not check whether their section opened.
BOOL write_value(HKEY key, LPCTSTR entry, DWORD type, const void *data, DWORD size)
{
    return key && RegSetValueExA(key, entry, 0, type, static_cast<const BYTE *>(data), size) == ERROR_SUCCESS;
}

} // namespace

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey;
    // Points into m_strRegistryKey, so the string has to be assigned first.
    m_pszRegistryKey = m_strRegistryKey;
    // The application's name is taken as it is now, so it must be set before this call.
    m_pszProfileName = m_pszAppName;
}

// Fails until SetRegistryKey has supplied both names. The caller owns the returned key; the two
// keys above it close on return, which does not affect it.
HKEY CWinApp::GetAppRegistryKey()
{
    if (!m_pszRegistryKey || !m_pszProfileName)
        return nullptr;
    Key software(create_key(HKEY_CURRENT_USER, "Software"));
    Key company(create_key(software.get(), m_pszRegistryKey));
    return create_key(company.get(), m_pszProfileName);
}

// The section is created if it is missing, so even reading a setting can leave an empty section
// behind.
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection)
{
    Key app(GetAppRegistryKey());
    return create_key(app.get(), lpszSection);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    Key section(GetSectionKey(lpszSection));
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    // A value of another type counts as missing, and a null default gives an empty string.
    if (!section || !read_value(section.get(), lpszEntry, type, data) || type != REG_SZ)
        return lpszDefault ? CString(lpszDefault) : CString();
    size_t length = 0;
    // Registry strings need not end in a null, so the scan stops at the first null or at the end
    // of the data. The bytes 'a', 'b', 0 give length 2.
    while (length < data.size() && data[length])
        ++length;
    return CString(reinterpret_cast<const char *>(data.data()), static_cast<int>(length));
}

// A null entry deletes the whole section, and a null value deletes just that entry. Deleting what
// is not there gives FALSE.
BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    if (!lpszEntry) {
        Key app(GetAppRegistryKey());
        // RegDeleteKeyA refuses a key that has subkeys, so a section with keys below it stays.
        return app && RegDeleteKeyA(app.get(), lpszSection) == ERROR_SUCCESS;
    }
    Key section(GetSectionKey(lpszSection));
    if (!lpszValue)
        return section && RegDeleteValueA(section.get(), lpszEntry) == ERROR_SUCCESS;
    // The terminator is stored too: "abc" takes 4 bytes.
    return write_value(section.get(), lpszEntry, REG_SZ, lpszValue, static_cast<DWORD>(std::strlen(lpszValue) + 1));
}

// Returns the default unless the value is a REG_DWORD of exactly four bytes. Negative numbers come
// back as unsigned, so a default of -1 is returned as 0xFFFFFFFF and the caller converts it.
UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    Key section(GetSectionKey(lpszSection));
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!section || !read_value(section.get(), lpszEntry, type, data) || type != REG_DWORD ||
        data.size() != sizeof(DWORD))
        return static_cast<UINT>(nDefault);
    DWORD value = 0;
    std::memcpy(&value, data.data(), sizeof(value));
    return value;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    Key section(GetSectionKey(lpszSection));
    // Keeps the bit pattern, so a negative number read back and converted to int is the same
    // again.
    auto value = static_cast<DWORD>(nValue);
    return write_value(section.get(), lpszEntry, REG_DWORD, &value, sizeof(value));
}

// On failure the caller gets a null pointer and a count of 0. An empty value still counts as
// found: it gives TRUE, a count of 0 and an array to free.
BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE *ppData, UINT *pBytes)
{
    *ppData = nullptr;
    *pBytes = 0;
    Key section(GetSectionKey(lpszSection));
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!section || !read_value(section.get(), lpszEntry, type, data) || type != REG_BINARY)
        return FALSE;
    // The caller owns the copy and frees it with delete[], as the framework's callers always have.
    *ppData = new BYTE[data.size()];
    std::memcpy(*ppData, data.data(), data.size());
    *pBytes = static_cast<UINT>(data.size());
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    Key section(GetSectionKey(lpszSection));
    return write_value(section.get(), lpszEntry, REG_BINARY, pData, nBytes);
}

// A stored MaxMRU takes precedence over the argument, which serves only as the default.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    m_nMaxMRU = GetProfileInt("Settings", "MaxMRU", static_cast<int>(nMaxMRU));
}
