// comctl32's property sheets: the sheet and page records a program fills, the notifications a
// page gets (WM_NOTIFY with PSHNOTIFY) and the PSM_ messages a page sends its sheet.
#pragma once

#include "windows.h"

#include <cstddef>

// Describes property sheets and wizards to the common controls library. A program fills one
// PROPSHEETPAGEA per page, hands the records over directly or as handles from
// CreatePropertySheetPageA, and passes a PROPSHEETHEADERA to PropertySheetA. From then on the
// sheet notifies its pages with PSN_ codes, and the pages make requests with PSM_ messages to the
// sheet's window. In both records dwFlags decides which union members and optional fields count,
// and dwSize tells which revision of the record the program was built with.
struct _PSP;
typedef struct _PSP *HPROPSHEETPAGE;

// Declared ahead because the callback type takes a pointer to this record, while the record holds
// such a callback.
struct _PROPSHEETPAGEA;
typedef UINT(CALLBACK *LPFNPSPCALLBACKA)(HWND hwnd, UINT uMsg, struct _PROPSHEETPAGEA *ppsp);
typedef int(CALLBACK *PFNPROPSHEETCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam);

#define PSP_DEFAULT 0x00000000
// Chooses pResource, a template in memory, over pszTemplate, a resource name or id.
#define PSP_DLGINDIRECT 0x00000001
// Chooses hIcon in the page's icon union; PSP_USEICONID chooses pszIcon. With neither flag the
// union is ignored.
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080
#define PSP_PREMATURE 0x00000400
#define PSP_HIDEHEADER 0x00000800
#define PSP_USEHEADERTITLE 0x00001000
#define PSP_USEHEADERSUBTITLE 0x00002000

typedef struct _PROPSHEETPAGEA {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCSTR pszTemplate;
        LPCDLGTEMPLATEA pResource;
    };
    union {
        HICON hIcon;
        LPCSTR pszIcon;
    };
    LPCSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKA pfnCallback;
    UINT *pcRefParent;
    LPCSTR pszHeaderTitle;
    LPCSTR pszHeaderSubTitle;
    HANDLE hActCtx;
} PROPSHEETPAGEA, *LPPROPSHEETPAGEA;
typedef const PROPSHEETPAGEA *LPCPROPSHEETPAGEA;
typedef PROPSHEETPAGEA PROPSHEETPAGE;
typedef LPPROPSHEETPAGEA LPPROPSHEETPAGE;
typedef LPCPROPSHEETPAGEA LPCPROPSHEETPAGE;

// Each older size ends where the next revision's fields begin: 72, then 88 after two header string
// pointers, then 96 with hActCtx. Fields past the caller's dwSize may not exist in its memory and
// must not be read. New fields can therefore go only at the end.
#define PROPSHEETPAGEA_V1_SIZE offsetof(PROPSHEETPAGEA, pszHeaderTitle)
#define PROPSHEETPAGEA_V2_SIZE offsetof(PROPSHEETPAGEA, hActCtx)
#define PROPSHEETPAGEA_V3_SIZE sizeof(PROPSHEETPAGEA)
static_assert(offsetof(PROPSHEETPAGEA, hInstance) == 8 && offsetof(PROPSHEETPAGEA, pszTemplate) == 16);
static_assert(offsetof(PROPSHEETPAGEA, pfnDlgProc) == 40 && offsetof(PROPSHEETPAGEA, lParam) == 48);
static_assert(PROPSHEETPAGEA_V1_SIZE == 72 && PROPSHEETPAGEA_V2_SIZE == 88 && sizeof(PROPSHEETPAGEA) == 96);

#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
// Chooses ppsp, an array of page records, over phpage, an array of page handles. nPages counts
// whichever is used.
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARDHASFINISH 0x00000010
#define PSH_WIZARD 0x00000020
// Chooses pStartPage, a page named by its template, over nStartPage, a zero-based index.
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSH_RTLREADING 0x00000800
#define PSH_WIZARDCONTEXTHELP 0x00001000
#define PSH_WATERMARK 0x00008000
// Chooses the bitmap handle hbmWatermark over the resource pszbmWatermark; PSH_USEHBMHEADER does
// the same for the header image.
#define PSH_USEHBMWATERMARK 0x00010000
#define PSH_USEHPLWATERMARK 0x00020000
#define PSH_STRETCHWATERMARK 0x00040000
#define PSH_HEADER 0x00080000
#define PSH_USEHBMHEADER 0x00100000
#define PSH_USEPAGELANG 0x00200000
#define PSH_WIZARD_LITE 0x00400000
#define PSH_WIZARD97 0x01000000
#define PSH_NOCONTEXTHELP 0x02000000

typedef struct _PROPSHEETHEADERA {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCSTR pszIcon;
    };
    LPCSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCSTR pStartPage;
    };
    union {
        LPCPROPSHEETPAGEA ppsp;
        HPROPSHEETPAGE *phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
    union {
        HBITMAP hbmWatermark;
        LPCSTR pszbmWatermark;
    };
    HPALETTE hplWatermark;
    union {
        HBITMAP hbmHeader;
        LPCSTR pszbmHeader;
    };
} PROPSHEETHEADERA, *LPPROPSHEETHEADERA;
typedef const PROPSHEETHEADERA *LPCPROPSHEETHEADERA;
typedef PROPSHEETHEADERA PROPSHEETHEADER;
typedef LPPROPSHEETHEADERA LPPROPSHEETHEADER;
typedef LPCPROPSHEETHEADERA LPCPROPSHEETHEADER;

#define PROPSHEETHEADERA_V1_SIZE offsetof(PROPSHEETHEADERA, hbmWatermark)
#define PROPSHEETHEADERA_V2_SIZE sizeof(PROPSHEETHEADERA)
// nPages takes four bytes, yet the next union starts eight later because it also holds a pointer.
static_assert(offsetof(PROPSHEETHEADERA, nPages) == 40 && offsetof(PROPSHEETHEADERA, nStartPage) == 48);
static_assert(offsetof(PROPSHEETHEADERA, ppsp) == 56 && offsetof(PROPSHEETHEADERA, hbmHeader) == 88);
static_assert(PROPSHEETHEADERA_V1_SIZE == 72 && sizeof(PROPSHEETHEADERA) == 96);

#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2

HPROPSHEETPAGE WINAPI CreatePropertySheetPageA(LPCPROPSHEETPAGEA constPropSheetPagePointer);
// Meant for handles that never reached a sheet; a sheet destroys the pages it was given.
BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage);
// INT_PTR because a modeless sheet returns its window handle here, while a modal one returns a
// status, with -1 for failure.
INT_PTR WINAPI PropertySheetA(LPCPROPSHEETHEADERA lppsph);
#define CreatePropertySheetPage CreatePropertySheetPageA
#define PropertySheet PropertySheetA

// What a page hears from its sheet.
#define PSN_FIRST (0U - 200U)
// The codes count down in unsigned arithmetic and wrap: PSN_FIRST is 4294967096 and PSN_APPLY
// 4294967094. They match the unsigned code in NMHDR, so keep comparisons unsigned.
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

typedef struct _PSHNOTIFY {
    // Stays first so that the lParam of WM_NOTIFY can be read as a plain NMHDR until the code
    // shows that it is a sheet notification.
    NMHDR hdr;
    LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;
static_assert(sizeof(PSHNOTIFY) == 32 && offsetof(PSHNOTIFY, lParam) == 24);

// A page's dialog procedure stores these with SetWindowLongPtr at DWLP_MSGRESULT and returns TRUE;
// its own return value only says that the message was handled.
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
#define PSNRET_MESSAGEHANDLED 3

// What a page asks of its sheet.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETTITLEA (WM_USER + 111)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_SETCURSELID (WM_USER + 114)
#define PSM_SETFINISHTEXTA (WM_USER + 115)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_ISDIALOGMESSAGE (WM_USER + 117)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_SETTITLE PSM_SETTITLEA
#define PSM_SETFINISHTEXT PSM_SETFINISHTEXTA

// Bits to be combined, unlike the PSBTN_ values below, which are plain indices. The two sets don't
// mix: 2 is Next here but Finish there.
#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

#define ID_PSRESTARTWINDOWS 0x2
// Contains the restart bit, 2 | 1 = 3, so a bit test for ID_PSRESTARTWINDOWS also matches a
// reboot; compare for equality to tell them apart.
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)

// The sheet's own buttons, reachable with GetDlgItem.
#define IDD_APPLYNOW 0x3021
#define ID_APPLY_NOW IDD_APPLYNOW
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025

// The index travels in wParam and the page handle in lParam, the reverse of the macro's argument
// order.
#define PropSheet_SetCurSel(hDlg, hpage, index) SendMessageA(hDlg, PSM_SETCURSEL, (WPARAM)(index), (LPARAM)(hpage))
#define PropSheet_SetCurSelByID(hDlg, id) SendMessageA(hDlg, PSM_SETCURSELID, 0, (LPARAM)(id))
#define PropSheet_Changed(hDlg, hwnd) SendMessageA(hDlg, PSM_CHANGED, (WPARAM)(hwnd), 0)
#define PropSheet_UnChanged(hDlg, hwnd) SendMessageA(hDlg, PSM_UNCHANGED, (WPARAM)(hwnd), 0)
#define PropSheet_CancelToClose(hDlg) PostMessageA(hDlg, PSM_CANCELTOCLOSE, 0, 0)
// Sent, not posted, so the text is still valid when the sheet reads it; a posted pointer could
// outlive the caller's buffer.
#define PropSheet_SetTitle(hDlg, wStyle, lpszText) SendMessageA(hDlg, PSM_SETTITLEA, (WPARAM)(wStyle), (LPARAM)(lpszText))
// Posted, so it returns before the buttons change, and a page can use it while still handling a
// notification such as PSN_SETACTIVE.
#define PropSheet_SetWizButtons(hDlg, dwFlags) PostMessageA(hDlg, PSM_SETWIZBUTTONS, 0, (LPARAM)(dwFlags))
#define PropSheet_PressButton(hDlg, iButton) PostMessageA(hDlg, PSM_PRESSBUTTON, (WPARAM)(iButton), 0)
#define PropSheet_SetFinishText(hDlg, lpszText) SendMessageA(hDlg, PSM_SETFINISHTEXTA, 0, (LPARAM)(lpszText))
#define PropSheet_GetCurrentPageHwnd(hDlg) (HWND) SendMessageA(hDlg, PSM_GETCURRENTPAGEHWND, 0, 0)
