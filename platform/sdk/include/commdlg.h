// comdlg32: the common dialogs for choosing a file to open or a name to save under.
#pragma once

#include "windef.h"

#include <cstddef>

typedef UINT_PTR(CALLBACK *LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter; // pairs of texts, "Text files\0*.txt\0", ended by an empty text
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // from 1
    LPSTR lpstrFile;    // in: the first name shown; out: the full path chosen
    DWORD nMaxFile;
    LPSTR lpstrFileTitle; // out: the name without its folder
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void *pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEA, *LPOPENFILENAMEA;
static_assert(offsetof(OPENFILENAMEA, lpstrFilter) == 24);
static_assert(offsetof(OPENFILENAMEA, nFilterIndex) == 44);
static_assert(offsetof(OPENFILENAMEA, lpstrFile) == 48);
static_assert(offsetof(OPENFILENAMEA, lpstrInitialDir) == 80);
static_assert(offsetof(OPENFILENAMEA, Flags) == 96);
static_assert(offsetof(OPENFILENAMEA, nFileOffset) == 100);
static_assert(offsetof(OPENFILENAMEA, lpstrDefExt) == 104);
static_assert(offsetof(OPENFILENAMEA, pvReserved) == 136);
static_assert(sizeof(OPENFILENAMEA) == 152);
// The record before pvReserved, dwReserved and FlagsEx were added.
#define OPENFILENAME_SIZE_VERSION_400A offsetof(OPENFILENAMEA, pvReserved)

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_NOVALIDATE 0x00000100
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000
#define OFN_LONGNAMES 0x00200000

// CommDlgExtendedError: why the last common dialog gave FALSE; 0 when it was cancelled.
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_DIALOGFAILURE 0xFFFF
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn);
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn);
DWORD WINAPI CommDlgExtendedError();
