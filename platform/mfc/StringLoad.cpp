#include "afxstr.h"
#include "afxwin.h"

#include <vector>

namespace {
constexpr int first_buffer_chars = 256;
constexpr int largest_buffer_chars = 64 * 1024;
}

// LoadStringA cuts a text to the buffer, so a text that fills it may have been cut: try again
// with a larger one.
BOOL CString::LoadString(UINT id)
{
    for (int size = first_buffer_chars; size <= largest_buffer_chars; size *= 2) {
        std::vector<char> buffer(static_cast<size_t>(size));
        int length = LoadStringA(AfxGetResourceHandle(), id, buffer.data(), size);
        if (length <= 0) {
            Empty();
            return FALSE;
        }
        if (length < size - 1 || size == largest_buffer_chars) {
            text_.assign(buffer.data(), static_cast<size_t>(length));
            return TRUE;
        }
    }
    return FALSE;
}
