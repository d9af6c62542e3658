/*
 * Overwrites the text's characters with zeros, then empties it.
 */
#include "engine/WipeText.h"

#include <windows.h>

void WipeText(CString &text)
{
    if (text.IsEmpty())
        return;
    SecureZeroMemory(text.GetBuffer(), static_cast<SIZE_T>(text.GetLength()));
    text.ReleaseBuffer(0);
}
