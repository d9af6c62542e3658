// shell32 beside the namespace: the notification area's icons, starting programs and documents,
// and what the shell shows of a file.
#pragma once

#include "windows.h"
#include "guiddef.h"

#include <cstddef>

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIF_GUID 0x00000020

#define NOTIFYICON_VERSION 3
#define NOTIFYICON_VERSION_4 4

// What a window hears from its icon from NOTIFYICON_VERSION on, beside the mouse messages.
#define NIN_SELECT (WM_USER + 0)
#define NINF_KEY 0x1
#define NIN_KEYSELECT (NIN_SELECT | NINF_KEY)

typedef struct _NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    CHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
} NOTIFYICONDATAA, *PNOTIFYICONDATAA;
typedef NOTIFYICONDATAA NOTIFYICONDATA;
typedef PNOTIFYICONDATAA PNOTIFYICONDATA;

// The record's earlier forms, which programs still give: the first ends after a 64-byte tip
// (88 bytes with 4-byte handles, 104 with this system's 8-byte ones), the second before the
// item's GUID, the third before the balloon icon.
#define NOTIFYICONDATAA_V1_SIZE (offsetof(NOTIFYICONDATAA, szTip) + 64)
#define NOTIFYICONDATAA_V2_SIZE offsetof(NOTIFYICONDATAA, guidItem)
#define NOTIFYICONDATAA_V3_SIZE offsetof(NOTIFYICONDATAA, hBalloonIcon)
#define NOTIFYICONDATA_V1_SIZE NOTIFYICONDATAA_V1_SIZE
#define NOTIFYICONDATA_V2_SIZE NOTIFYICONDATAA_V2_SIZE
#define NOTIFYICONDATA_V3_SIZE NOTIFYICONDATAA_V3_SIZE
static_assert(offsetof(NOTIFYICONDATAA, hWnd) == 8 && offsetof(NOTIFYICONDATAA, uID) == 16);
static_assert(offsetof(NOTIFYICONDATAA, uCallbackMessage) == 24 && offsetof(NOTIFYICONDATAA, hIcon) == 32);
static_assert(offsetof(NOTIFYICONDATAA, szTip) == 40 && offsetof(NOTIFYICONDATAA, uVersion) == 432);
static_assert(NOTIFYICONDATAA_V1_SIZE == 104 && NOTIFYICONDATAA_V2_SIZE == 504 && NOTIFYICONDATAA_V3_SIZE == 520);
static_assert(sizeof(NOTIFYICONDATAA) == 528);

BOOL WINAPI Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData);
#define Shell_NotifyIcon Shell_NotifyIconA
// Starting programs and documents, and what the shell shows of a file.

#include "windef.h"
#include "winreg.h"

#include <cstddef>

// ShellExecute's results of 32 and below: what went wrong.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

#define SEE_MASK_CLASSNAME 0x00000001
#define SEE_MASK_CLASSKEY 0x00000003
#define SEE_MASK_IDLIST 0x00000004
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_NOASYNC 0x00000100
#define SEE_MASK_FLAG_DDEWAIT SEE_MASK_NOASYNC
#define SEE_MASK_FLAG_NO_UI 0x00000400

typedef struct _SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp; // the ShellExecute result: above 32 when the start succeeded
    void *lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess; // with SEE_MASK_NOCLOSEPROCESS: the started program's process, if one was
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA;
static_assert(offsetof(SHELLEXECUTEINFOA, hwnd) == 8);
static_assert(offsetof(SHELLEXECUTEINFOA, nShow) == 48);
static_assert(offsetof(SHELLEXECUTEINFOA, hInstApp) == 56);
static_assert(offsetof(SHELLEXECUTEINFOA, dwHotKey) == 88);
static_assert(offsetof(SHELLEXECUTEINFOA, hProcess) == 104);
static_assert(sizeof(SHELLEXECUTEINFOA) == 112);

HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                               INT nShowCmd);
BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA *pExecInfo);

// What the shell shows of a file: its icon, its name, its type and its attributes.
typedef struct _SHFILEINFOA {
    HICON hIcon; // the caller destroys it
    int iIcon;   // its index in the system image list
    DWORD dwAttributes;
    CHAR szDisplayName[MAX_PATH];
    CHAR szTypeName[80];
} SHFILEINFOA;
static_assert(offsetof(SHFILEINFOA, iIcon) == 8);
static_assert(offsetof(SHFILEINFOA, szDisplayName) == 16);
static_assert(offsetof(SHFILEINFOA, szTypeName) == 276);
static_assert(sizeof(SHFILEINFOA) == 360);

#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_PIDL 0x000000008
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_ATTRIBUTES 0x000000800
#define SHGFI_SYSICONINDEX 0x000004000

DWORD_PTR WINAPI SHGetFileInfoA(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFOA *psfi, UINT cbFileInfo,
                                UINT uFlags);

// Dropped files: the CF_HDROP block, a DROPFILES header and the names after it, each ended by a
// NUL, the list by another.
typedef struct HDROP__ *HDROP;

typedef struct _DROPFILES {
    DWORD pFiles; // offset of the first name from the start of the block
    POINT pt;
    BOOL fNC;
    BOOL fWide; // names in UTF-16 rather than the ANSI code page
} DROPFILES, *LPDROPFILES;
static_assert(offsetof(DROPFILES, pt) == 4 && offsetof(DROPFILES, fNC) == 12 && offsetof(DROPFILES, fWide) == 16);
static_assert(sizeof(DROPFILES) == 20);

UINT WINAPI DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
