/*
 * Defines the handler's class id and converts it to ANSI text, which is empty when the conversion
 * fails.
 */
#include "MenuHandlerClass.h"

// {3F1B6C2A-94D7-4E0B-A5C8-71D2E60B9F34}
const CLSID CLSID_DeleteMenuExt = {0x3F1B6C2A, 0x94D7, 0x4E0B, {0xA5, 0xC8, 0x71, 0xD2, 0xE6, 0x0B, 0x9F, 0x34}};

CString GetMenuHandlerClassText()
{
    LPOLESTR wide = nullptr;
    if (FAILED(StringFromIID(CLSID_DeleteMenuExt, &wide)))
        return CString();
    char text[MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, MAX_PATH, nullptr, nullptr);
    // StringFromIID allocates the text with the COM allocator, so it is released here.
    CoTaskMemFree(wide);
    return CString(text);
}
