/*
 * Lets creation code reach the user by two routes: messages posted without waiting to a progress
 * window, and modal boxes that hold the caller until answered.
 */
#include "engine/CreationMessages.h"
#include "engine/Globals.h"

#include <afxwin.h>

#include <cstdarg>
#include <cstdio>

#define MESSAGE_TEXT_SIZE 1024

std::atomic<HWND> CreationProgressWindow{nullptr};

void PostCreationMessage(UINT Message, WPARAM wParam)
{
    // One load serves both test and post, so a concurrent reset to null cannot slip between them.
    HWND Window = CreationProgressWindow;
    if (Window != nullptr)
        PostMessageA(Window, Message, wParam, 0);
}

void ShowCreationText(BOOL EvenWhenQuiet, LPCSTR Text)
{
    if (DriverQuietFlag && !EvenWhenQuiet)
        return;
    AfxMessageBox(Text, MB_OK, 0);
}

void ShowCreationMessage(BOOL EvenWhenQuiet, UINT StringId, ...)
{
    if (DriverQuietFlag && !EvenWhenQuiet)
        return;
    char Format[MESSAGE_TEXT_SIZE] = {};
    if (LoadStringA(GetModuleHandleA(NULL), StringId, Format, sizeof(Format)) <= 0)
        return;
    char Text[MESSAGE_TEXT_SIZE];
    va_list Arguments;
    va_start(Arguments, StringId);
    // Longer results are cut to 1023 characters plus the terminator.
    vsnprintf(Text, sizeof(Text), Format, Arguments);
    va_end(Arguments);
    AfxMessageBox(Text, MB_OK, 0);
}
