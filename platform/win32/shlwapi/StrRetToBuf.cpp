/*
 * Copies a name returned in a STRRET into the caller's ANSI buffer, whichever of the three forms
 * it came in, and cuts it to fit.
 */
#include "host/common/Utf16.h"

#include <objbase.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstring>

namespace {

// The text cut to the buffer and always terminated, as the call gives it.
void copy_cut(std::string_view text, LPSTR buffer, UINT capacity)
{
    // The capacity must be at least 1, which the caller checks; a capacity of 4 keeps three bytes
    // and the NUL.
    std::size_t length = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

} // namespace

HRESULT WINAPI StrRetToBufA(STRRET *pstr, LPCITEMIDLIST pidl, LPSTR pszBuf, UINT cchBuf)
{
    if (pstr == nullptr || pszBuf == nullptr || cchBuf == 0)
        return E_INVALIDARG;
    switch (pstr->uType) {
    case STRRET_WSTR: {
        std::u16string wide;
        for (LPCWSTR at = pstr->pOleStr; at != nullptr && *at != 0; ++at)
            wide += *at;
        // The string is used up here. Clearing the pointer makes a second call give an empty text
        // instead of reading freed memory.
        CoTaskMemFree(pstr->pOleStr);
        pstr->pOleStr = nullptr;
        copy_cut(host::utf8_of(wide), pszBuf, cchBuf);
        return S_OK;
    }
    case STRRET_CSTR:
        // A text that fills the array may have no NUL.
        copy_cut(std::string_view(pstr->cStr, strnlen(pstr->cStr, sizeof pstr->cStr)), pszBuf, cchBuf);
        return S_OK;
    case STRRET_OFFSET:
        if (pidl == nullptr)
            return E_INVALIDARG;
        copy_cut(reinterpret_cast<const char *>(pidl) + pstr->uOffset, pszBuf, cchBuf);
        return S_OK;
    default:
        return E_FAIL;
    }
}
