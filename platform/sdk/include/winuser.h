// user32: windows, their classes and messages, and the calls the system's non-window code makes.
#pragma once

#include "windef.h"

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
// 0x0002 | 0x0004 | 0x0001 gives 0x0007, so one mask covers keyboard and mouse input together.
#define QS_INPUT (QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_KEY)
// Comes to 0x00BF: 0x0007 with 0x0008, 0x0010, 0x0020 and 0x0080 added. The bit left out is
// QS_SENDMESSAGE (0x0040); a wait that must also wake for messages sent from other threads needs
// QS_ALLINPUT instead.
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)

// Numbers from here up to WM_APP belong to the window class, so the same value can mean different
// things to different classes. The dialog messages DM_GETDEFID, DM_SETDEFID and DM_REPOSITION
// below are WM_USER + 0, + 1 and + 2.
#define WM_USER 0x0400

// This one asks and WM_ENDSESSION reports the outcome. A window that answers FALSE here objects to
// the end of the session, so final clean-up belongs in WM_ENDSESSION with a nonzero wParam.
#define WM_QUERYENDSESSION 0x0011
#define WM_ENDSESSION 0x0016
// lParam of both: the session ends because its user logs off.
#define ENDSESSION_LOGOFF 0x80000000

// A resource type or name given by number.
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
// The cast to WORD drops everything above 16 bits and the widening to ULONG_PTR fills with zeros,
// which is what makes IS_INTRESOURCE true for the result. 32512 becomes the pointer value 0x7F00,
// and 0x7F00 >> 16 is 0. The result is a number in a pointer's clothing and must not be
// dereferenced.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA

// The predefined resource types.
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
// A group resource is a directory of the sizes and depths of one image, and its number is the
// single image's type plus 11: RT_CURSOR 1 gives 12, RT_ICON 3 gives 14.
// LookupIconIdFromDirectoryEx picks an entry's id from such a directory.
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_HTML MAKEINTRESOURCE(23)
#define RT_MANIFEST MAKEINTRESOURCE(24)

// Sent to every top-level window when a device or the media in it arrives or goes (dbt.h).
#define WM_DEVICECHANGE 0x0219

// A message sent to HWND_BROADCAST goes to every top-level window.
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0xffff)))
#define SMTO_NORMAL 0x0000
// Keeps the calling thread from handling other sent messages while it waits. With SMTO_NORMAL,
// which is 0, the caller's window procedures can be entered again during the call.
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008

// The return value tells whether the message was answered; the answer itself goes to lpdwResult.
// With HWND_BROADCAST the timeout counts per window, so 10 slow windows and a uTimeout of 1000 can
// hold the caller for about 10 seconds.
LRESULT WINAPI SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                                   DWORD_PTR *lpdwResult);

// A box's type is built by OR from fields of one hex digit: buttons in the lowest, icon in the
// next, default button in the third. MB_YESNO | MB_ICONQUESTION is 0x24.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
// 0x30 is the bits of MB_ICONHAND and MB_ICONQUESTION together, so the icons are values of a field
// and not separate flags. Mask with MB_ICONMASK and compare, or this icon would pass a test for
// either of the others.
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK

// MessageBoxA returns these. They start at 1 because 0 is its failure result.
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// Returning FALSE stops the enumeration. lParam is the value given to EnumWindows, handed on
// unchanged, and is the usual way to pass the callback its state.
typedef BOOL(CALLBACK *WNDENUMPROC)(HWND hwnd, LPARAM lParam);

// The session's top-level windows, whichever process owns them.
HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
// Also returns FALSE when the callback itself stopped the walk, so a FALSE is not by itself an
// error.
BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// The same string gives the same number in the processes of a session, in the range 0xC000 to
// 0xFFFF, above the WM_APP numbers. The value is settled at run time, so it can't be a case label.
// 0 means failure.
UINT WINAPI RegisterWindowMessageA(LPCSTR lpString);

// The high word tells which kinds are in the queue now, the low word which kinds arrived since the
// last look. A nonzero result doesn't promise that a following PeekMessageA finds a message.
DWORD WINAPI GetQueueStatus(UINT flags);
BOOL WINAPI GetCursorPos(LPPOINT lpPoint);
int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
BOOL WINAPI MessageBeep(UINT uType);

// The text of a string resource of a module (NULL: the program's own), truncated to the
// buffer and always terminated; the length copied, 0 for a missing string or a buffer of 0.
int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// Both halves are cut to WORD before they are joined, otherwise a negative low half would spill
// its sign bits into the high one: MAKELONG(-1, 2) is 0x0002FFFF. The shift is done on an unsigned
// DWORD so that a high half of 0x8000 or more doesn't run into the sign bit.
#define MAKELONG(low, high) (static_cast<LONG>(static_cast<WORD>(low) | (static_cast<DWORD>(static_cast<WORD>(high)) << 16)))
// The step through DWORD stops sign extension to 64 bits. MAKELONG(0, 0x8000) is a negative LONG;
// widened directly it would become 0xFFFFFFFF80000000, through DWORD it stays 0x80000000.
// MAKELPARAM does the same.
#define MAKEWPARAM(low, high) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(low, high))))
#define MAKELPARAM(low, high) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high))))
// The cast to SHORT restores the sign. Left of the primary monitor x is negative: -5 travels as
// 0xFFFB, which LOWORD alone would read as 65531. GET_Y_LPARAM does the same for the high half.
#define GET_X_LPARAM(l) (static_cast<int>(static_cast<SHORT>(LOWORD(l))))
#define GET_Y_LPARAM(l) (static_cast<int>(static_cast<SHORT>(HIWORD(l))))

typedef LRESULT(CALLBACK *WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Given to SetTimer, it is called by DispatchMessageA in place of the window procedure, so it runs
// only while the thread keeps dispatching messages. The arguments are the window, WM_TIMER, the
// timer's id and the tick count.
typedef void(CALLBACK *TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// Messages.
#define WM_NULL 0x0000
// Sent while CreateWindowExA is still running, before the caller has the handle. An answer of -1
// destroys the window and makes the creation return NULL.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
// The length leaves out the terminator, so a buffer for WM_GETTEXT needs one byte more: 5
// characters, 6 bytes.
#define WM_GETTEXTLENGTH 0x000E
// Made up by the system while the window has an update region, not stored in the queue. A handler
// that doesn't empty the region, normally through BeginPaint and EndPaint, gets the message again
// and again.
#define WM_PAINT 0x000F
// A request that a window may ignore. DefWindowProcA answers it by destroying the window, so a
// prompt to save belongs here and not in WM_DESTROY.
#define WM_CLOSE 0x0010
// Belongs to the thread and not to a window. It makes GetMessageA return 0, which ends the message
// loop, and its wParam carries the exit code given to PostQuitMessage.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_GETMINMAXINFO 0x0024
#define WM_WINDOWPOSCHANGING 0x0046
// DefWindowProcA turns this into WM_SIZE and WM_MOVE. A procedure that handles it without passing
// it on no longer receives those two.
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_CONTEXTMENU 0x007B
// Comes before WM_CREATE with the same CREATESTRUCTA in lParam, so it is the early place to attach
// per-window state. An answer of FALSE cancels the creation.
#define WM_NCCREATE 0x0081
// The last message a window receives, after its children are gone. State hung on the window can be
// freed here; freed in WM_DESTROY, it would be missing for the messages that still follow.
#define WM_NCDESTROY 0x0082
// Same number as WM_KEYDOWN: the FIRST and LAST names are the ends of a range for the filters of
// GetMessageA and PeekMessageA. WM_MOUSEFIRST and WM_MOUSELAST serve the same way.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
// The low word of wParam is the id of the item or control, the high word a control's notification
// code. lParam is the control's window, and 0 when a menu or an accelerator is the source.
#define WM_COMMAND 0x0111
// Low priority and merged: however many periods pass while the thread is busy, one message waits.
// Count elapsed time from a clock, not from the number of these messages.
#define WM_TIMER 0x0113
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
// Goes to windows whose class has CS_DBLCLKS and replaces the second button-down: down, up,
// double-click, up. A window that acts on WM_LBUTTONDOWN alone misses every second quick click if
// its class has that style.
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// Its lParam holds screen coordinates, unlike the button and move messages, which give client
// ones. ScreenToClient is needed before hit-testing.
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
// From here to 0xBFFF the numbers are the application's own, free of clashes with the WM_USER
// numbers that control classes use.
#define WM_APP 0x8000

// Virtual keys of the keys TranslateMessage turns into characters, beside letters and digits
// (their ASCII upper-case codes).
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20

// The other virtual keys a keyboard sends.
#define VK_CONTROL 0x11
// The Alt key. While it is held, keys arrive as WM_SYSKEYDOWN and WM_SYSKEYUP instead of the plain
// pair, and swallowing those also disables menu access by keyboard.
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_APPS 0x5D
// The keypad digits run on from here: digit n is 0x60 + n, so 7 is 0x67, and 9 is 0x69, just below
// VK_MULTIPLY. They are sent with Num Lock on; with it off the same keys give the arrows, Home,
// End and the like.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function key n is 0x70 + n - 1, so F12 is 0x7B. The names for the others are defined further
// down.
#define VK_F1 0x70
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// Which character this key gives depends on the keyboard layout, as with the numbered VK_OEM_
// names below. VK_OEM_PLUS, COMMA, MINUS and PERIOD stand for their character in whatever layout.
// For text use WM_CHAR.
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// The buttons and keys held, in a mouse message's wParam.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
// Alt has no bit in this set; a mouse handler that needs it asks GetKeyState(VK_MENU).
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
// One notch of the wheel. The high word of WM_MOUSEWHEEL's wParam is signed: -240 is two notches
// towards the user. Fine wheels send less than 120 at a time, so keep the remainder or small
// movements are lost.
#define WHEEL_DELTA 120
// In milliseconds. SetTimer raises a shorter interval to this, so a period of 1 still runs at 10.
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// WM_ACTIVATE's states and WM_SIZE's kinds.
#define WA_INACTIVE 0
// The state is in the low word of wParam; the high word tells whether the window is minimized.
// Comparing the whole wParam with WA_INACTIVE goes wrong for a minimized window.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
// The WS_ styles use the upper 16 bits and leave the lower 16 to the window's class, so BS_, ES_,
// SS_, LBS_, CBS_ and DS_ values can be added by OR and may overlap one another.
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// This is WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000). A test for a caption must compare the
// whole mask, (style & WS_CAPTION) == WS_CAPTION, or a plain border passes too.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// Shares its bit with WS_GROUP, and WS_MAXIMIZEBOX shares one with WS_TABSTOP. On a framed
// top-level window they mean the boxes; on a dialog's controls they mean group and tab stop.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Adds up to 0x00CF0000. WS_OVERLAPPED is 0, so it adds nothing and can't be tested for with &.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
// Setting this bit through SetWindowLongA doesn't move the window in the z-order; SetWindowPos
// with HWND_TOPMOST or HWND_NOTOPMOST does, and keeps the bit in step.
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
// Lets Tab movement go into this window's own children. A page nested in a dialog needs it for its
// controls to be reached.
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_APPWINDOW 0x00040000L

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
// Each window keeps one device context for life, so fonts, colours and modes selected into it
// persist between paints instead of returning to the defaults.
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// The smallest int, -2147483648, so it can't be mistaken for a real coordinate. As x or width of
// an overlapped window it lets the system choose the position or the size; for pop-up and child
// windows it counts as 0.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// Describes a window class to RegisterClassA. Zero the whole structure first: leftover bytes in an
// unused handle or count are taken as real values.
typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Bytes reserved in each window and set to zero, reached by SetWindowLongPtrA with indexes
    // from 0 up. A class used for dialogs needs at least DLGWINDOWEXTRA here, because the dialog
    // code keeps its own values in them.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Either a brush or a system colour index plus 1: COLOR_WINDOW is 5, so it is passed as 6. The
    // added 1 keeps COLOR_SCROLLBAR, which is 0, apart from NULL, which means that the window
    // erases its background itself.
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;

typedef struct tagWNDCLASSEXA {
    // Must be set to sizeof(WNDCLASSEXA), 80, before the call. It fills the 4 bytes that are
    // padding in WNDCLASSA, which is why lpfnWndProc is at offset 8 in both.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;

// What WM_CREATE and WM_NCCREATE point to with lParam. The fields run in the reverse order of
// CreateWindowExA's parameters, so cy stands before cx and y before x; filling it by position
// swaps them.
typedef struct tagCREATESTRUCTA {
    // The lpParam of CreateWindowExA as given, commonly the object to tie to the window. It is
    // read here once and usually stored under GWLP_USERDATA.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;
typedef CREATESTRUCTA CREATESTRUCT;
typedef LPCREATESTRUCTA LPCREATESTRUCT;

typedef struct tagMSG {
    // NULL for a message posted to the thread itself. DispatchMessageA has no procedure to give
    // such a message to, so the loop must handle it first.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    // The cursor in screen coordinates when the message was posted, which may differ from what
    // GetCursorPos says by the time it is read.
    POINT pt;
    DWORD lPrivate;
} MSG, *PMSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    // Still TRUE after BeginPaint when WM_ERASEBKGND was answered with 0; the painting code then
    // has to draw the background too.
    BOOL fErase;
    // The rectangle around the update region, in client coordinates. Drawing outside it is
    // clipped, so it can be used to skip work.
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

// The lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. Changes made to it during the first
// take effect, which is how a window limits its own size or place.
typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagLASTINPUTINFO {
    UINT cbSize;
    // A tick count in milliseconds that wraps after about 49.7 days. Unsigned subtraction from the
    // current count stays right across the wrap: 0x00000010 - 0xFFFFFFF0 is 0x20, or 32 ms.
    DWORD dwTime;
} LASTINPUTINFO, *PLASTINPUTINFO;

// The 64-bit layouts the programs are built against.
static_assert(sizeof(WNDCLASSA) == 72 && offsetof(WNDCLASSA, lpfnWndProc) == 8 && offsetof(WNDCLASSA, lpszClassName) == 64);
static_assert(sizeof(WNDCLASSEXA) == 80 && offsetof(WNDCLASSEXA, lpfnWndProc) == 8 && offsetof(WNDCLASSEXA, hIconSm) == 72);
// Four pointers fill 32 bytes, cy, cx, y and x run to 48, and style with 4 bytes of padding brings
// lpszName to 56. dwExStyle at 72 is padded in turn, which makes 80.
static_assert(sizeof(CREATESTRUCTA) == 80 && offsetof(CREATESTRUCTA, cy) == 32 && offsetof(CREATESTRUCTA, style) == 48 &&
              offsetof(CREATESTRUCTA, lpszName) == 56 && offsetof(CREATESTRUCTA, dwExStyle) == 72);
static_assert(sizeof(MSG) == 48 && offsetof(MSG, wParam) == 16 && offsetof(MSG, time) == 32 && offsetof(MSG, pt) == 36);
// hdc takes 8 bytes and fErase 4, so rcPaint starts at 12. The reserved bytes end at 36 + 32 = 68,
// and the handle's 8-byte alignment rounds the size up to 72.
static_assert(sizeof(PAINTSTRUCT) == 72 && offsetof(PAINTSTRUCT, rcPaint) == 12 && offsetof(PAINTSTRUCT, rgbReserved) == 36);
static_assert(sizeof(WINDOWPOS) == 40 && offsetof(WINDOWPOS, x) == 16 && offsetof(WINDOWPOS, flags) == 32);
static_assert(sizeof(LASTINPUTINFO) == 8);

// Window longs; GWLP_ names are the pointer-sized ones.
#define GWL_STYLE (-16)
// Negative indexes reach the values the system keeps; 0 and above address the class's cbWndExtra
// bytes.
#define GWL_EXSTYLE (-20)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
// On a top-level window this holds the owner, not a parent. To move a child to another parent use
// SetParent; writing this value doesn't relink the window tree.
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)
// The older names give the same indexes. For pointer-sized values pair them with
// GetWindowLongPtrA, since GetWindowLongA returns a 32-bit LONG and would cut a 64-bit pointer in
// half.
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA

// GetWindow and GetAncestor.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GA_PARENT 1
#define GA_ROOT 2
// Follows owners as well as parents, so a button in an owned dialog leads to the main window,
// where GA_ROOT stops at the dialog.
#define GA_ROOTOWNER 3

// ShowWindow.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
// Uses the show state the program was started with, such as minimized from a shortcut.
#define SW_SHOWDEFAULT 10

// SetWindowPos.
#define HWND_TOP (reinterpret_cast<HWND>(0))
// These small numbers are places in the z-order, not windows. HWND_TOP is 0, so passing NULL for
// hWndInsertAfter raises the window; to leave the order alone SWP_NOZORDER is needed.
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
// Not a z-order place but a parent for CreateWindowExA. The window made under it is invisible,
// isn't found by EnumWindows and receives no broadcasts.
#define HWND_MESSAGE (reinterpret_cast<HWND>(-3))
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// Needed after a change of frame styles through SetWindowLongPtrA, normally with the NOMOVE,
// NOSIZE and NOZORDER flags. Without it the old frame measurements stay in use.
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_NOCLIENTSIZE 0x0800
#define SWP_NOCLIENTMOVE 0x1000
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

// PeekMessage, MsgWaitForMultipleObjectsEx.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define MWMO_WAITALL 0x0001
#define MWMO_ALERTABLE 0x0002
// Makes the wait return for input that is already in the queue but was seen by an earlier peek.
// Without it the wait wakes for new arrivals only and can sleep on unread messages.
#define MWMO_INPUTAVAILABLE 0x0004
#define QS_ALLPOSTMESSAGE 0x0100
// All eight low bits, 0x00FF: QS_ALLEVENTS (0x00BF) with QS_SENDMESSAGE (0x0040) added.
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

// InSendMessageEx's answers.
#define ISMEX_NOSEND 0x00000000
#define ISMEX_SEND 0x00000001
#define ISMEX_NOTIFY 0x00000002
// Comes together with ISMEX_SEND once ReplyMessage has been called. The sender is still blocked
// when (flags & (ISMEX_REPLIED | ISMEX_SEND)) == ISMEX_SEND, that is 0x1 and not 0x9.
#define ISMEX_REPLIED 0x00000008

// GetSystemMetrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_CMOUSEBUTTONS 43
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CMONITORS 80
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME

// Classes.
ATOM WINAPI RegisterClassA(const WNDCLASSA *lpWndClass);
// Returns an atom that can stand in for the class name, or 0 on failure; registering the same name
// again for the same module is such a failure.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA *lpWndClass);
// Fails while a window of the class still exists, so destroy the windows first. A library that
// registers classes has to do this before it is unloaded, or the class keeps pointing at code that
// is gone.
BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
BOOL WINAPI GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass);
BOOL WINAPI GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx);

// Windows and their tree.
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
// Supplies 0L as the extended style; the remaining arguments go through in the same order.
#define CreateWindowA(lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent, hMenu, hInstance, lpParam) \
    CreateWindowExA(0L, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent, hMenu, hInstance, lpParam)
// Works only from the thread that created the window. Child and owned windows go with it, and
// WM_DESTROY and WM_NCDESTROY are sent before the call returns.
BOOL WINAPI DestroyWindow(HWND hWnd);
BOOL WINAPI IsWindow(HWND hWnd);
HWND WINAPI GetDesktopWindow();
// For a pop-up with an owner this returns the owner. GetAncestor with GA_PARENT gives the true
// parent.
HWND WINAPI GetParent(HWND hWnd);
// Leaves the styles as they are. A top-level window made into a child needs WS_POPUP cleared and
// WS_CHILD set by the caller.
HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent);
HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags);
BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd);
DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex);
// Returns the previous value, so 0 may mean failure or that the old value was 0. Clear the last
// error before the call and read it after to tell them apart.
LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex);
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
// Use this for a procedure replaced through GWLP_WNDPROC instead of calling the old value
// directly: that value may be a handle the system has to resolve, not a plain function address.
LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Text and dialog items.
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString);
int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
int WINAPI GetWindowTextLengthA(HWND hWnd);
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
int WINAPI GetDlgCtrlID(HWND hWnd);
BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// Returns 0 both for a typed 0 and for text that isn't a number; lpTranslated tells which.
UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated, BOOL bSigned);

// Dialog boxes: their templates' styles, the dialog procedure's window longs and messages.
typedef INT_PTR(CALLBACK *DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// The dialog class's window longs, in the 64-bit layout; the extra bytes hold all three.
#define DWLP_MSGRESULT 0
// The previous value takes 8 bytes on a 64-bit build, so this one starts at 8 and DWLP_USER at 16.
// That last one ends at 24, within the 30 bytes of DLGWINDOWEXTRA.
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 30

#define WM_NEXTDLGCTL 0x0028
// Sent once the controls exist and before the dialog is shown. Return TRUE to let the system place
// the focus, FALSE after setting it yourself.
#define WM_INITDIALOG 0x0110
#define WM_SYSCOMMAND 0x0112
#define WM_ENTERIDLE 0x0121
#define WM_COMPAREITEM 0x0039
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_QUERYDRAGICON 0x0037
#define MSGF_DIALOGBOX 0
#define DM_REPOSITION (WM_USER + 2)

#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_RETRYCANCEL 0x00000005L
// The masks take a type apart again. 0x134 & 0xF is 4 (MB_YESNO), & 0xF0 is 0x30
// (MB_ICONEXCLAMATION) and & 0xF00 is 0x100 (MB_DEFBUTTON2).
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5

// A dialog template's fixed header; its menu, class, title, font and items follow it.
#pragma pack(push, 2)
typedef struct {
    // The packing of 2 matters here: two DWORDs and five 16-bit fields are 18 bytes, which normal
    // DWORD alignment would round up to 20. The menu, class and title are read right after byte
    // 18, so the extra 2 bytes would shift them.
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    // Place and size are in dialog units, which scale with the dialog's font; MapDialogRect
    // converts such values to pixels.
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEA;
#pragma pack(pop)
typedef const DLGTEMPLATE *LPCDLGTEMPLATEA;
static_assert(sizeof(DLGTEMPLATE) == 18 && offsetof(DLGTEMPLATE, cdit) == 8 && offsetof(DLGTEMPLATE, cy) == 16);

// Returns at once with a modeless dialog. The caller's message loop must offer messages to
// IsDialogMessageA for Tab, Enter and Esc to work, and the dialog is closed with DestroyWindow,
// not EndDialog.
HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam);
HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Runs its own message loop and returns the value given to EndDialog. -1 stands for failure, so it
// is a poor choice as a result code.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam);
INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Marks the modal loop to finish; the dialog goes away after its procedure has returned, so code
// after this call still runs with live windows.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult);
LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
// When it returns TRUE the message has been dealt with, and it must not go on to TranslateMessage
// and DispatchMessageA or the key acts twice.
BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg);
HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// Horizontal units are quarters and vertical units eighths of the dialog font's average character.
// With a 6 by 13 font, 50 by 16 units become 50 * 6 / 4 = 75 by 16 * 13 / 8 = 26 pixels.
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);
LONG WINAPI GetDialogBaseUnits();
LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
// Works outwards from a wanted client area to the window's rectangle, so left and top usually come
// out negative for a client area at 0,0. Use right - left and bottom - top as the size. Scroll
// bars aren't counted.
BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);

// Place, size and z-order.
BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
// A RECT can be converted as two points by passing 2 for cPoints. A return of 0 can be a real
// offset as well as a failure.
int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
HWND WINAPI WindowFromPoint(POINT Point);
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
// Tests the ancestors too: a window with WS_VISIBLE inside a hidden parent counts as not visible.
BOOL WINAPI IsWindowVisible(HWND hWnd);
BOOL WINAPI IsIconic(HWND hWnd);
BOOL WINAPI IsZoomed(HWND hWnd);

// Enabling, focus and activation.
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
BOOL WINAPI IsWindowEnabled(HWND hWnd);
HWND WINAPI SetFocus(HWND hWnd);
HWND WINAPI GetFocus();
HWND WINAPI SetActiveWindow(HWND hWnd);
HWND WINAPI GetActiveWindow();
// The system may refuse when the calling process isn't in front, so the result has to be checked
// and not assumed.
BOOL WINAPI SetForegroundWindow(HWND hWnd);
HWND WINAPI GetForegroundWindow();

// Painting.
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase);
BOOL WINAPI ValidateRect(HWND hWnd, const RECT *lpRect);
BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
// Sends WM_PAINT straight to the procedure, past the queue, and does nothing when the update
// region is empty.
BOOL WINAPI UpdateWindow(HWND hWnd);
HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
// Has to match each BeginPaint, with the same structure. The device context belongs to the pair
// and is not to be used, or passed to ReleaseDC, afterwards.
BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint);

// Messages and queues.
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Returns before the message is handled, so memory that wParam or lParam points to must outlive
// this call; a local buffer won't do.
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Fails until the target thread has a message queue, which it gets with its first user32 message
// call. A new thread can call PeekMessageA and then signal that it is ready.
BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// Waits for the answer. To another thread's window that means until that thread handles messages,
// so two threads sending to each other or waiting on each other can lock up.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI ReplyMessage(LRESULT lResult);
BOOL WINAPI InSendMessage();
DWORD WINAPI InSendMessageEx(LPVOID lpReserved);
void WINAPI PostQuitMessage(int nExitCode);
BOOL WINAPI TranslateMessage(const MSG *lpMsg);
LRESULT WINAPI DispatchMessageA(const MSG *lpMsg);
BOOL WINAPI WaitMessage();
// WAIT_OBJECT_0 + nCount means that input has arrived: with 3 handles, 0 to 2 name a handle and 3
// says to read the queue. Empty the queue before waiting again, since input already seen doesn't
// wake the next wait.
DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE *pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                       DWORD dwWakeMask);
DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE *pHandles, DWORD dwMilliseconds, DWORD dwWakeMask,
                                         DWORD dwFlags);
// With a NULL window nIDEvent doesn't name the new timer; the returned id does and must be kept
// for KillTimer. With a window, setting the same id again replaces the timer.
UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);
DWORD WINAPI GetMessageTime();
BOOL WINAPI GetLastInputInfo(PLASTINPUTINFO plii);

int WINAPI GetSystemMetrics(int nIndex);

// Messages the standard controls and their parents exchange.
#define WM_SETFONT 0x0030
// An answer of NULL means that the control draws with the system font. WM_SETFONT doesn't hand
// over the font: whoever made it deletes it, after the control has stopped using it.
#define WM_GETFONT 0x0031
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_NOTIFY 0x004E
#define WM_NCHITTEST 0x0084
#define WM_GETDLGCODE 0x0087
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_CTLCOLORMSGBOX 0x0132
// The parent answers with a brush that it keeps and later frees itself. A read-only or disabled
// edit control asks with WM_CTLCOLORSTATIC instead.
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_CAPTURECHANGED 0x0215
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304

// Keys the controls move and edit by.
#define VK_F4 0x73

// WM_NCHITTEST's answers.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1

// WM_GETDLGCODE's answers.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
// Tells the dialog code to select the control's whole text when Tab brings the focus to it.
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// The high word of DM_GETDEFID's answer when a default button exists, with its id in the low word:
// for IDOK the answer is 0x534B0001. Check the high word before using the low one.
#define DC_HASDEFID 0x534B

// LoadImage's and BM_SETIMAGE's kinds of image.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

// Owner drawing.
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#define ODS_COMBOBOXEDIT 0x1000

// The lParam of WM_DRAWITEM. Whatever is selected into hDC has to be put back before returning, as
// the control goes on using it.
typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    // For a list or combo box this is the item's index, and (UINT)-1 when the box is empty and
    // just the focus is to be drawn; check for that before fetching an item.
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

// The lParam of WM_MEASUREITEM; the receiver writes itemHeight, and itemWidth for menus. For
// fixed-height lists it is sent while the control is being created, which in a dialog is before
// WM_INITDIALOG.
typedef struct tagMEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *PMEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

static_assert(sizeof(DRAWITEMSTRUCT) == 64 && offsetof(DRAWITEMSTRUCT, hwndItem) == 24 &&
              offsetof(DRAWITEMSTRUCT, rcItem) == 40 && offsetof(DRAWITEMSTRUCT, itemData) == 56);
static_assert(sizeof(MEASUREITEMSTRUCT) == 32 && offsetof(MEASUREITEMSTRUCT, itemHeight) == 16 &&
              offsetof(MEASUREITEMSTRUCT, itemData) == 24);

// Stands first in the larger structures that controls send with WM_NOTIFY, so lParam can be read
// as this, and then, once code and sender are known, as the full type.
typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;
static_assert(sizeof(NMHDR) == 24 && offsetof(NMHDR, code) == 16);

// WM_HSCROLL's and WM_VSCROLL's requests.
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
// The position comes in the high word of wParam and so has 16 bits: a position of 70000 arrives as
// 4464.
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

// Buttons.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_PUSHBOX 0x0000000AL
#define BS_OWNERDRAW 0x0000000BL
// The button kinds are numbers in the low hex digit, not flags. BS_AUTORADIOBUTTON (9) &
// BS_DEFPUSHBUTTON (1) is nonzero, so mask first and then compare.
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_TEXT 0x00000000L
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

#define BM_GETCHECK 0x00F0
// Sets the one button and sends no BN_CLICKED; other radio buttons of the group stay as they were.
// CheckRadioButton clears the rest, and BM_CLICK acts like a user's click.
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_PUSHED BN_HILITE
#define BN_UNPUSHED BN_UNHILITE
#define BN_DBLCLK BN_DOUBLECLICKED
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton);
// Clears the buttons from nIDFirstButton to nIDLastButton and checks one, so the ids of a group
// have to be numbered in a row with nothing else in between.
BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);

// Edit controls.
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
// Holds back typed characters other than digits, but text can still get in by paste or WM_SETTEXT,
// so check the value when reading it.
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
// 0 and -1 select the whole text; a start of -1 removes the selection.
#define EM_SETSEL 0x00B1
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
// Takes the index of a character in the line, not the line's number. For line n, ask EM_LINEINDEX
// first and pass its answer on.
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
// The first WORD of the buffer must hold its size before the message is sent. The text copied in
// has no terminator, so add one at the returned length.
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_GETLIMITTEXT 0x00D5

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501

// Static controls.
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
// Five bits, where buttons have four: SS_ETCHEDHORZ to SS_ETCHEDFRAME (0x10 to 0x12) need the
// fifth.
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_RIGHTJUST 0x00000400L
#define SS_SUNKEN 0x00001000L
#define SS_ENDELLIPSIS 0x00004000L
#define SS_PATHELLIPSIS 0x00008000L

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173

#define STN_CLICKED 0
#define STN_DBLCLK 1
#define STN_ENABLE 2
#define STN_DISABLE 3

// List boxes.
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
// An owner-drawn list without this doesn't copy strings: the lParam of LB_ADDSTRING is kept as the
// item's data, so whatever it points to must live as long as the item.
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_NOSEL 0x4000L
// 0x00A00003: the two list styles in the low word, WS_VSCROLL and WS_BORDER in the high one.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
// The items after the deleted one move down by one, so a loop that deletes several should run from
// the highest index to the lowest.
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2

#define LB_OKAY 0
// Also what LB_GETCURSEL answers when nothing is selected, so test for it before using the result
// as an index.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LBN_ERRSPACE (-2)
// Sent for the user's changes, not for LB_SETCURSEL; code that sets the selection has to run its
// own follow-up.
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// Combo boxes.
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// 3 is CBS_SIMPLE | CBS_DROPDOWN, so the three kinds are values of a two-bit field. Compare style
// & 3, or this kind passes for both others.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CBS_UPPERCASE 0x2000L
#define CBS_LOWERCASE 0x4000L

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// -1 here, while LBN_ERRSPACE is -2: the codes of list and combo boxes can't be swapped, and
// CBN_SETFOCUS is 3 against LBN_SETFOCUS's 4.
#define CBN_ERRSPACE (-1)
// Arrives before the edit part shows the new choice, so WM_GETTEXT still gives the old text. Read
// it with CB_GETCURSEL and CB_GETLBTEXT.
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// Drawing calls user32 keeps beside gdi32's.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_NOCLIP 0x00000100
// Draws nothing and fits the rectangle to the text instead: a single line changes the width,
// wrapped text keeps the width and grows in height. The usual order is one call with it to measure
// and one without it to draw.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000

int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
int WINAPI FillRect(HDC hDC, const RECT *lprc, HBRUSH hbr);
int WINAPI FrameRect(HDC hDC, const RECT *lprc, HBRUSH hbr);
// Drawn by XOR, so a second call with the same rectangle removes it. An unmatched call leaves a
// stray frame behind or wipes a wanted one.
BOOL WINAPI DrawFocusRect(HDC hDC, const RECT *lprc);

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// An edge pairs an outer and an inner line: raised is 1 | 4 = 5, sunken 2 | 8 = 0xA, etched 2 | 4
// = 6 and bump 1 | 8 = 9.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
// Shrinks the rectangle passed in to what is left inside the edge, ready for drawing the contents.
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

DWORD WINAPI GetSysColor(int nIndex);
// The brush belongs to the system and must not be deleted.
HBRUSH WINAPI GetSysColorBrush(int nIndex);

// Icons.
typedef struct _ICONINFO {
    // FALSE makes a cursor, and the two hotspot fields then count; for an icon they are ignored.
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    // NULL for a black-and-white icon. hbmMask then holds both masks one above the other, so its
    // height is twice the icon's: 64 rows for a 32-row icon.
    HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_DEFAULTSIZE 0x0008

HICON WINAPI CreateIconIndirect(PICONINFO piconinfo);
// Makes new bitmaps for hbmMask and hbmColor that the caller has to delete, or two are lost with
// each call.
BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo);
BOOL WINAPI DestroyIcon(HICON hIcon);
HICON WINAPI CopyIcon(HICON hIcon);
BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                       HBRUSH hbrFlickerFreeDraw, UINT diFlags);

// Images from files and resources.
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000

HICON WINAPI CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer, int cxDesired,
                                      int cyDesired, UINT Flags);
// Returns the id of the best fitting image in a group resource. That id, through MAKEINTRESOURCE
// with RT_ICON or RT_CURSOR, finds the data CreateIconFromResourceEx takes.
int WINAPI LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL fIcon, int cxDesired, int cyDesired, UINT Flags);
// The system's icons LoadIconA gives for a null module.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK

HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
// Gives a shared icon that isn't to be passed to DestroyIcon, unlike those from CreateIconIndirect
// or CopyIcon.
HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);

// Menus.
#define WM_INITMENU 0x0116
#define WM_MENUCHAR 0x0120
#define WM_UNINITMENUPOPUP 0x0125
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212

#define MF_INSERT 0x00000000L
// The first five names are old ChangeMenu operations and reuse item bits: 0x80 is also MF_HILITE,
// 0x100 MF_OWNERDRAW, 0x200 MF_USECHECKBITMAPS and 0x1000 MF_DEFAULT. The meaning depends on the
// call.
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
// Zero, as are MF_BYCOMMAND, MF_STRING, MF_UNCHECKED and MF_UNHILITE: they can't be found with &.
// An item is enabled when neither MF_GRAYED nor MF_DISABLED is set.
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MF_END 0x00000080L

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
// Both bits, MF_GRAYED | MF_DISABLED, so compare with the whole value when testing the state.
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
// The older way to give type and contents in one; it isn't to be combined with MIIM_FTYPE,
// MIIM_STRING or MIIM_BITMAP, which split it up.
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

#define GMDI_USEDISABLED 0x0001L
#define GMDI_GOINTOPOPUPS 0x0002L

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
// Makes TrackPopupMenu return the chosen item's id instead of TRUE. 0 then means that nothing was
// chosen, so no item should have the id 0.
#define TPM_RETURNCMD 0x0100L
#define TPM_RECURSE 0x0001L
#define TPM_HORPOSANIMATION 0x0400L
#define TPM_HORNEGANIMATION 0x0800L
#define TPM_VERPOSANIMATION 0x1000L
#define TPM_VERNEGANIMATION 0x2000L
#define TPM_NOANIMATION 0x4000L

// WM_SYSCOMMAND's commands the menus use.
#define SC_MOUSEMENU 0xF090
// The system uses the low four bits of WM_SYSCOMMAND's wParam itself, so compare (wParam & 0xFFF0)
// with the SC_ values: 0xF063 & 0xFFF0 is 0xF060, SC_CLOSE.
#define SC_KEYMENU 0xF100

typedef struct tagMENUITEMINFOA {
    UINT cbSize;
    // Picks the fields that are read or filled by MIIM_ bits; a field whose bit is missing is
    // ignored, however it is set.
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    // For GetMenuItemInfoA this goes in as the buffer's size and comes back as the text's length.
    // It has to be set again before each call in a loop, or the next item is cut to the last one's
    // length.
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFOA, *LPMENUITEMINFOA;
typedef const MENUITEMINFOA *LPCMENUITEMINFOA;

typedef struct tagTPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;

static_assert(sizeof(MENUITEMINFOA) == 80 && offsetof(MENUITEMINFOA, wID) == 16 &&
              offsetof(MENUITEMINFOA, hSubMenu) == 24 && offsetof(MENUITEMINFOA, dwItemData) == 48 &&
              offsetof(MENUITEMINFOA, dwTypeData) == 56 && offsetof(MENUITEMINFOA, cch) == 64 &&
              offsetof(MENUITEMINFOA, hbmpItem) == 72);
static_assert(sizeof(TPMPARAMS) == 20 && offsetof(TPMPARAMS, rcExclude) == 4);

HMENU WINAPI CreateMenu();
HMENU WINAPI CreatePopupMenu();
// Takes the submenus with it. A menu attached to a window is destroyed along with the window, so
// this call is for menus that aren't attached.
BOOL WINAPI DestroyMenu(HMENU hMenu);
BOOL WINAPI IsMenu(HMENU hMenu);
HMENU WINAPI LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);
HMENU WINAPI LoadMenuIndirectA(const void *lpMenuTemplate);
// With MF_POPUP in uFlags, uIDNewItem is the submenu's handle instead of a command id, which is
// why it is pointer-sized.
BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL WINAPI ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
// Takes the item out but leaves its submenu alive for reuse; the caller then has to destroy it.
// DeleteMenu destroys the submenu too.
BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL WINAPI InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi);
BOOL WINAPI GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii);
BOOL WINAPI SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii);
HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);
int WINAPI GetMenuItemCount(HMENU hMenu);
// Returns (UINT)-1 for an item that opens a submenu, as such an item has no command id.
UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);
BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
BOOL WINAPI CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);
BOOL WINAPI SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
UINT WINAPI GetMenuDefaultItem(HMENU hMenu, UINT fByPos, UINT gmdiFlags);
BOOL WINAPI SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked,
                               HBITMAP hBitmapChecked);
HMENU WINAPI GetMenu(HWND hWnd);
BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu);
BOOL WINAPI DrawMenuBar(HWND hWnd);
// The owner should be the foreground window, or a click elsewhere may not close the menu; this
// matters for menus opened from a notification icon.
BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT *prcRect);
BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);
BOOL WINAPI EndMenu();

// Accelerators.
#define FVIRTKEY 0x01
// FSHIFT, FCONTROL and FALT count for virtual keys, so they go together with FVIRTKEY; without it,
// key is a character code.
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;
// fVirt is one byte followed by one of padding, since key has to start on an even offset; that
// gives 2, 4 and a size of 6.
static_assert(sizeof(ACCEL) == 6 && offsetof(ACCEL, key) == 2 && offsetof(ACCEL, cmd) == 4);

HACCEL WINAPI LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName);
HACCEL WINAPI CreateAcceleratorTableA(LPACCEL paccel, int cAccel);
BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel);
// With a NULL destination it returns the number of entries, so a first call can size the array for
// the second.
int WINAPI CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
// Sends WM_COMMAND or WM_SYSCOMMAND itself and returns nonzero; the loop must then skip
// TranslateMessage and DispatchMessageA for that message.
int WINAPI TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

// The keyboard: the state of a key as the thread's messages have told it, and as it is now.
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B

// The top bit means held down, so the SHORT is negative then; the lowest bit is the toggle state
// of keys such as VK_CAPITAL. Test with < 0 or & 0x8000, not against 1.
SHORT WINAPI GetKeyState(int nVirtKey);
SHORT WINAPI GetAsyncKeyState(int vKey);

// WM_CTLCOLOR's kinds of control, in the order of the WM_CTLCOLOR* messages.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
// The kind is the distance from WM_CTLCOLORMSGBOX: 0x0132 + 6 is 0x0138, WM_CTLCOLORSTATIC.
#define CTLCOLOR_STATIC 6

// Notification codes a control sends its parent in WM_COMMAND's high word.

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

static_assert(sizeof(MINMAXINFO) == 40 && offsetof(MINMAXINFO, ptMaxTrackSize) == 32);

// Redrawing held off and let go again, as the list views honour it.
#define WM_SETREDRAW 0x000B
// The Help button of dialogs and property sheets.
#define IDHELP 9
// The name a window's class was registered with.
int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
// An image static that keeps its own size rather than taking its image's.
#define SS_REALSIZECONTROL 0x00000040L
// A window's device context outside WM_PAINT.
HDC WINAPI GetDC(HWND hWnd);
// Covers the whole window, with 0,0 at the corner of the frame and not of the client area. Like
// GetDC's, it must be given back with ReleaseDC.
HDC WINAPI GetWindowDC(HWND hWnd);
int WINAPI ReleaseDC(HWND hWnd, HDC hDC);

// The system's cursors LoadCursorA gives for a null module, and the thread's cursor.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
// Lasts until the next mouse move over a window whose class has a cursor, which sets that one
// again. To keep another, set it while handling WM_SETCURSOR and return TRUE.
HCURSOR WINAPI SetCursor(HCURSOR hCursor);
HCURSOR WINAPI GetCursor();

// Clipboard formats the shell hands between objects.
#define CF_TEXT 1
#define CF_HDROP 15

// WM_SYSCOMMAND's close, which the window menu, the title bar's button and Alt+F4 all give.
#define SC_CLOSE 0xF060
// SystemParametersInfoA with the non-client metrics: the fonts of captions, menus, the status
// line and message boxes, and the sizes of the frame parts.
#include "wingdi.h"

#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_SETNONCLIENTMETRICS 0x002A
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDWININICHANGE 0x0002
#define SPIF_SENDCHANGE SPIF_SENDWININICHANGE

#pragma pack(push, 1)
// Six ints come first (24 bytes), and each font takes 60: 24 + 60 + 8 gives 92 for
// lfSmCaptionFont, 92 + 60 + 8 gives 160 for lfMenuFont, then 220, 280 and 340. The asserts below
// hold this down, so a changed LOGFONTA fails to compile.
typedef struct tagNONCLIENTMETRICSA {
    // Must hold sizeof(NONCLIENTMETRICSA), 344, before SystemParametersInfoA is called. Systems
    // older than Windows Vista don't know iPaddedBorderWidth and expect the size without it, 340.
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTA lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTA lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTA lfMenuFont;
    LOGFONTA lfStatusFont;
    LOGFONTA lfMessageFont;
    int iPaddedBorderWidth;
} NONCLIENTMETRICSA, *PNONCLIENTMETRICSA, *LPNONCLIENTMETRICSA;
#pragma pack(pop)
static_assert(sizeof(NONCLIENTMETRICSA) == 344);
static_assert(offsetof(NONCLIENTMETRICSA, lfCaptionFont) == 24);
static_assert(offsetof(NONCLIENTMETRICSA, lfSmCaptionFont) == 92);
static_assert(offsetof(NONCLIENTMETRICSA, lfMenuFont) == 160);
static_assert(offsetof(NONCLIENTMETRICSA, lfStatusFont) == 220);
static_assert(offsetof(NONCLIENTMETRICSA, lfMessageFont) == 280);
static_assert(offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth) == 340);

// What uiParam and pvParam mean depends on uiAction. For SPI_GETNONCLIENTMETRICS pvParam points to
// the structure above. fWinIni matters when a setting is changed: SPIF_UPDATEINIFILE stores it in
// the user's profile and SPIF_SENDCHANGE tells the other windows.
BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
