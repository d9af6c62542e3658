// Base types of the Windows API as the system's code expects them on a 32-bit
// Windows target: LONG and ULONG are 32 bits wide here too, UTF-16 text is char16_t.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE, UCHAR, BOOLEAN;
typedef char CHAR, CCHAR;
typedef char16_t WCHAR;
typedef std::uint16_t WORD, USHORT;
typedef std::int16_t SHORT;
typedef std::uint32_t DWORD, ULONG, UINT;
typedef std::int32_t LONG, INT;
typedef std::int64_t LONGLONG, LONG64;
typedef std::uint64_t ULONGLONG, DWORD64, ULONG64;
typedef std::uintptr_t ULONG_PTR, UINT_PTR, DWORD_PTR, SIZE_T, WPARAM;
typedef std::intptr_t LONG_PTR, INT_PTR, LPARAM, LRESULT;

typedef void VOID, *PVOID, *LPVOID;
typedef const void *LPCVOID;
typedef BYTE *PBYTE, *LPBYTE;
typedef DWORD *PDWORD, *LPDWORD;
typedef ULONG *PULONG;
typedef LONG *PLONG;
typedef CHAR *PCHAR, *LPSTR, *PSTR;
typedef const CHAR *LPCSTR, *PCSTR;
typedef WCHAR *PWCHAR, *LPWSTR, *PWSTR;
typedef const WCHAR *LPCWSTR, *PCWSTR;

// The programs are built for the ANSI character set, so the generic text types are narrow.
typedef CHAR TCHAR;
typedef LPSTR LPTSTR;
typedef LPCSTR LPCTSTR;

typedef void *HANDLE;
typedef HANDLE *PHANDLE;
typedef struct HWND__ *HWND;
typedef struct HINSTANCE__ *HINSTANCE, *HMODULE;
typedef struct HRSRC__ *HRSRC;
typedef HANDLE HGLOBAL;
typedef int HFILE;
typedef struct HMENU__ *HMENU;
typedef struct HACCEL__ *HACCEL;
typedef WORD ATOM;

// GDI objects and device contexts; each kind its own type, so one is never passed for another.
typedef struct HDC__ *HDC;
typedef void *HGDIOBJ;
typedef struct HBITMAP__ *HBITMAP;
typedef struct HBRUSH__ *HBRUSH;
typedef struct HPEN__ *HPEN;
typedef struct HFONT__ *HFONT;
typedef struct HRGN__ *HRGN;
typedef struct HPALETTE__ *HPALETTE;
typedef struct HICON__ *HICON;
typedef HICON HCURSOR;
typedef DWORD COLORREF;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

#define WINAPI
typedef INT_PTR(WINAPI *FARPROC)();
#define CALLBACK
#define APIENTRY

#define MAX_PATH 260

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
#define HFILE_ERROR (static_cast<HFILE>(-1))

#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))

#pragma pack(push, 1)
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;
#pragma pack(pop)

// Naturally aligned, as the records of user32 that hold one (PAINTSTRUCT) need it.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT *LPCRECT;

static_assert(sizeof(LARGE_INTEGER) == 8);
static_assert(sizeof(FILETIME) == 8);
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(sizeof(POINT) == 8);
static_assert(sizeof(SIZE) == 8);
static_assert(sizeof(RECT) == 16);

// A BOOL a call fills in.
typedef BOOL *PBOOL, *LPBOOL;
