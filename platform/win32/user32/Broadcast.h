// SendMessageTimeoutA(HWND_BROADCAST, ...): what a broadcast reaches (Broadcast.cpp).
#pragma once

#include <windows.h>

LRESULT broadcast_message(UINT Msg, WPARAM wParam, LPARAM lParam, DWORD_PTR *lpdwResult);
