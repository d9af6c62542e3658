// comctl32: the common controls the programs use.
#pragma once

#include "windows.h"

// The caller sets dwSize to the size of the structure, 8, and dwICC to the ICC_ bits of the
// control classes it wants registered.
typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
static_assert(sizeof(INITCOMMONCONTROLSEX) == 8);

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_HOTKEY_CLASS 0x00000040
#define ICC_ANIMATE_CLASS 0x00000080
// The eight bits above together, 0x01 to 0x80. The date, extended combo box and cool bar classes
// lie outside it and have to be asked for by their own bits.
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_DATE_CLASSES 0x00000100
#define ICC_USEREX_CLASSES 0x00000200
#define ICC_COOL_CLASSES 0x00000400
#define ICC_STANDARD_CLASSES 0x00004000

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce);
void WINAPI InitCommonControls();

// Progress bars.
#define PROGRESS_CLASSA "msctls_progress32"
// The name without a suffix stands for the ANSI one, here and for the other controls in this
// header. No UNICODE switch chooses between two forms.
#define PROGRESS_CLASS PROGRESS_CLASSA

#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04

// Control messages counted from WM_USER are private to a window class. WM_USER + 1 is also
// TB_ENABLEBUTTON, SB_SETTEXTA, TTM_ACTIVATE and CBEM_INSERTITEMA, so the receiving window decides
// what the number means.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
// PBM_SETRANGE packs both limits into lParam as 16-bit halves, the minimum in the low one. This
// form gives each limit a parameter of its own, for ranges past 16 bits.
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

typedef struct {
    int iLow;
    int iHigh;
} PBRANGE, *PPBRANGE;
static_assert(sizeof(PBRANGE) == 8 && offsetof(PBRANGE, iHigh) == 4);

// Up-down controls.
#define UPDOWN_CLASSA "msctls_updown32"
#define UPDOWN_CLASS UPDOWN_CLASSA

#define UD_MAXVAL 0x7fff
// Symmetric limits of -32767 and 32767 for the 16-bit range messages. Larger ranges need the
// messages ending in 32.
#define UD_MINVAL (-UD_MAXVAL)

#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
// Takes the window just before the control in z-order as its buddy, so the order in which a dialog
// creates its controls matters.
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080

// The upper limit goes in the low half of lParam and the lower limit in the high half, the reverse
// of PBM_SETRANGE.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

// Notification codes count down from zero in unsigned arithmetic, which wraps: 0U - 721 is
// 4294966575. NMHDR's code field is unsigned too, so the two compare without a sign conversion.
#define UDN_FIRST (0U - 721)
#define UDN_DELTAPOS (UDN_FIRST - 1)

// Like the other notification structures here it starts with an NMHDR, so a WM_NOTIFY handler can
// read the code first and then cast lParam to the full type. The parent may change iDelta, or
// return nonzero to refuse the step.
typedef struct _NM_UPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
} NMUPDOWN, *LPNMUPDOWN;
// NMHDR takes 24 bytes with 64-bit handles: 8 for the window, 8 for the id, 4 for the code and 4
// of padding.
static_assert(sizeof(NMUPDOWN) == 32 && offsetof(NMUPDOWN, iPos) == 24 && offsetof(NMUPDOWN, iDelta) == 28);

// Toolbars and status bars, with the tool-tip notifications a toolbar's parent answers.
#define CCS_TOP 0x00000001L
#define CCS_NOMOVEY 0x00000002L
// Equals CCS_TOP | CCS_NOMOVEY, so the low two bits have to be compared as a whole. Testing the
// CCS_TOP bit alone also matches a bar at the bottom.
#define CCS_BOTTOM 0x00000003L
#define CCS_NORESIZE 0x00000004L
#define CCS_NOPARENTALIGN 0x00000008L
#define CCS_ADJUSTABLE 0x00000020L
#define CCS_NODIVIDER 0x00000040L
#define CCS_VERT 0x00000080L

#define TOOLBARCLASSNAMEA "ToolbarWindow32"
#define TOOLBARCLASSNAME TOOLBARCLASSNAMEA

// Programs hand over arrays of these, so the size is part of the contract. The six reserved bytes
// fill offsets 10 to 15 and bring dwData to its 8-byte boundary at 16.
typedef struct _TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[6];
    DWORD_PTR dwData;
    INT_PTR iString;
} TBBUTTON, *PTBBUTTON, *LPTBBUTTON;
typedef const TBBUTTON *LPCTBBUTTON;
static_assert(sizeof(TBBUTTON) == 32 && offsetof(TBBUTTON, fsState) == 8 && offsetof(TBBUTTON, dwData) == 16 &&
              offsetof(TBBUTTON, iString) == 24);

// With a null hInst, nID holds a bitmap handle. Otherwise it is the id of a bitmap resource in
// that module.
typedef struct tagTBADDBITMAP {
    HINSTANCE hInst;
    UINT_PTR nID;
} TBADDBITMAP, *LPTBADDBITMAP;
static_assert(sizeof(TBADDBITMAP) == 16 && offsetof(TBADDBITMAP, nID) == 8);

#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
// A button without this bit is greyed and takes no clicks, so a new button's fsState normally
// includes it.
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTATE_WRAP 0x20
#define TBSTATE_ELLIPSES 0x40
#define TBSTATE_MARKED 0x80

#define TBSTYLE_BUTTON 0x0000
#define TBSTYLE_SEP 0x0001
#define TBSTYLE_CHECK 0x0002
#define TBSTYLE_GROUP 0x0004
// 4 | 2 = 6: a check button that stays down until another one of its group is pressed.
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)
#define TBSTYLE_DROPDOWN 0x0008
#define TBSTYLE_AUTOSIZE 0x0010
#define TBSTYLE_NOPREFIX 0x0020
// The BTNS_ names are the same values under newer names. The button styles end at 0x0080, so they
// fit the one-byte fsStyle.
#define BTNS_BUTTON TBSTYLE_BUTTON
#define BTNS_SEP TBSTYLE_SEP
#define BTNS_CHECK TBSTYLE_CHECK
#define BTNS_GROUP TBSTYLE_GROUP
#define BTNS_CHECKGROUP TBSTYLE_CHECKGROUP
#define BTNS_DROPDOWN TBSTYLE_DROPDOWN
#define BTNS_AUTOSIZE TBSTYLE_AUTOSIZE
#define BTNS_NOPREFIX TBSTYLE_NOPREFIX
// Takes effect on a TBSTYLE_LIST toolbar with TBSTYLE_EX_MIXEDBUTTONS, where only the buttons
// marked this way show their text beside the image.
#define BTNS_SHOWTEXT 0x0040
#define BTNS_WHOLEDROPDOWN 0x0080

// From 0x0100 up the bits are window styles of the whole toolbar. They do not fit in a button's
// one-byte fsStyle.
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_ALTDRAG 0x0400
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000
#define TBSTYLE_CUSTOMERASE 0x2000
#define TBSTYLE_REGISTERDROP 0x4000
#define TBSTYLE_TRANSPARENT 0x8000

// The extended styles are sent with TB_SETEXTENDEDSTYLE. They are not the extended window styles
// that CreateWindowEx takes.
#define TBSTYLE_EX_DRAWDDARROWS 0x00000001
#define TBSTYLE_EX_MIXEDBUTTONS 0x00000008
#define TBSTYLE_EX_HIDECLIPPEDBUTTONS 0x00000010
#define TBSTYLE_EX_DOUBLEBUFFER 0x00000080

// This name and the next are defined again further down. C and C++ accept a repeated macro only
// when its text is the same, so a change here has to be made there as well.
#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)

// Messages that change or test a button's state name it by command id, while TB_GETBUTTON,
// TB_DELETEBUTTON and TB_GETITEMRECT take its position. TB_COMMANDTOIDX turns the first into the
// second.
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_PRESSBUTTON (WM_USER + 3)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_INDETERMINATE (WM_USER + 5)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ISBUTTONPRESSED (WM_USER + 11)
#define TB_ISBUTTONHIDDEN (WM_USER + 12)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_ADDBITMAP (WM_USER + 19)
#define TB_ADDBUTTONSA (WM_USER + 20)
#define TB_INSERTBUTTONA (WM_USER + 21)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOIDX (WM_USER + 25)
#define TB_GETITEMRECT (WM_USER + 29)
// Sent with sizeof(TBBUTTON) before the first button is added, so that the toolbar knows which
// version of the structure the program was built with.
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_SETPARENT (WM_USER + 37)
#define TB_SETIMAGELIST (WM_USER + 48)
#define TB_GETIMAGELIST (WM_USER + 49)
#define TB_GETRECT (WM_USER + 51)
#define TB_SETHOTIMAGELIST (WM_USER + 52)
#define TB_GETHOTIMAGELIST (WM_USER + 53)
#define TB_SETDISABLEDIMAGELIST (WM_USER + 54)
#define TB_GETDISABLEDIMAGELIST (WM_USER + 55)
#define TB_SETSTYLE (WM_USER + 56)
#define TB_GETSTYLE (WM_USER + 57)
#define TB_GETBUTTONSIZE (WM_USER + 58)
#define TB_HITTEST (WM_USER + 69)
#define TB_SETEXTENDEDSTYLE (WM_USER + 84)
#define TB_GETEXTENDEDSTYLE (WM_USER + 85)
#define TB_ADDBUTTONS TB_ADDBUTTONSA
#define TB_INSERTBUTTON TB_INSERTBUTTONA

#define TBN_FIRST (0U - 700)
#define TBN_DROPDOWN (TBN_FIRST - 10)
#define TBN_GETDISPINFOA (TBN_FIRST - 16)
#define TBN_GETDISPINFO TBN_GETDISPINFOA

// What the parent returns from TBN_DROPDOWN: it handled the drop-down, it did not, or the click is
// to count as an ordinary press of the button.
#define TBDDRET_DEFAULT 0
#define TBDDRET_NODEFAULT 1
#define TBDDRET_TREATPRESSED 2

typedef struct tagNMTOOLBARA {
    NMHDR hdr;
    int iItem;
    TBBUTTON tbButton;
    int cchText;
    LPSTR pszText;
    RECT rcButton;
} NMTOOLBARA, *LPNMTOOLBARA;
typedef NMTOOLBARA NMTOOLBAR;
typedef LPNMTOOLBARA LPNMTOOLBAR;
// tbButton needs 8-byte alignment, so 4 bytes of padding follow iItem. The button fills 32 to 63,
// and another gap after cchText puts pszText at 72.
static_assert(sizeof(NMTOOLBARA) == 96 && offsetof(NMTOOLBARA, iItem) == 24 && offsetof(NMTOOLBARA, tbButton) == 32 &&
              offsetof(NMTOOLBARA, cchText) == 64 && offsetof(NMTOOLBARA, pszText) == 72 &&
              offsetof(NMTOOLBARA, rcButton) == 80);

#define TBNF_IMAGE 0x00000001
#define TBNF_TEXT 0x00000002
// Set by the parent in its answer, it asks the toolbar to keep the information and not ask again.
#define TBNF_DI_SETITEM 0x10000000

// dwMask tells the parent which of image and text is wanted. The parent finds the button by
// idCommand or by its own lParam and fills in the fields asked for.
typedef struct {
    NMHDR hdr;
    DWORD dwMask;
    int idCommand;
    DWORD_PTR lParam;
    int iImage;
    LPSTR pszText;
    int cchText;
} NMTBDISPINFOA, *LPNMTBDISPINFOA;
typedef NMTBDISPINFOA NMTBDISPINFO;
typedef LPNMTBDISPINFOA LPNMTBDISPINFO;
static_assert(sizeof(NMTBDISPINFOA) == 64 && offsetof(NMTBDISPINFOA, dwMask) == 24 &&
              offsetof(NMTBDISPINFOA, idCommand) == 28 && offsetof(NMTBDISPINFOA, lParam) == 32 &&
              offsetof(NMTBDISPINFOA, iImage) == 40 && offsetof(NMTBDISPINFOA, pszText) == 48 &&
              offsetof(NMTBDISPINFOA, cchText) == 56);

// The toolbar's tips are asked for with the tool tips' TTN_GETDISPINFO and NMTTDISPINFOA, below.

#define STATUSCLASSNAMEA "msctls_statusbar32"
#define STATUSCLASSNAME STATUSCLASSNAMEA

#define SBARS_SIZEGRIP 0x0100
#define SBARS_TOOLTIPS 0x0800

// wParam carries the part number in its low byte and an SBT_ drawing style above it: part 2 drawn
// raised is 2 | SBT_POPOUT, or 0x0202.
#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
// lParam points to the right edge of each part, not its width. An edge of -1 stretches that part
// to the end of the bar.
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETBORDERS (WM_USER + 7)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_SIMPLE (WM_USER + 9)
#define SB_GETRECT (WM_USER + 10)
#define SB_ISSIMPLE (WM_USER + 14)
#define SB_SETTEXT SB_SETTEXTA
#define SB_GETTEXT SB_GETTEXTA
#define SB_GETTEXTLENGTH SB_GETTEXTLENGTHA

// The part number that addresses the single text of simple mode, kept apart from the texts of the
// numbered parts.
#define SB_SIMPLEID 0x00ff

#define SBT_OWNERDRAW 0x1000
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#define SBT_RTLREADING 0x0400
#define SBT_NOTABPARSING 0x0800

// Image lists.
typedef struct _IMAGELIST *HIMAGELIST;

// An RGB colour leaves the top byte of a COLORREF zero, so neither this value nor CLR_DEFAULT can
// be mistaken for a real colour.
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L
#define CLR_HILIGHT CLR_DEFAULT

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
// The colour formats are their own bit depth: 4, 8, 16, then 0x18 for 24 and 0x20 for 32. ILC_MASK
// is added on top, so 32 bits with a mask is 0x21.
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_BLEND25 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
// Bits 8 to 11 hold a one-based overlay number and not separate flags: 0x0200 asks for overlay 2,
// and zero for none.
#define ILD_OVERLAYMASK 0x00000F00
#define ILD_SELECTED ILD_BLEND50
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND ILD_BLEND50

// cInitial is the number of images to make room for and cGrow how many to add when that runs out.
// Whoever creates the list frees it with ImageList_Destroy.
HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL WINAPI ImageList_Destroy(HIMAGELIST himl);
int WINAPI ImageList_GetImageCount(HIMAGELIST himl);
// One bitmap may hold several images side by side: 64 pixels at an image width of 16 add four. The
// result is the index of the first, or -1 on failure.
int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// Builds the mask from the bitmap itself: pixels of the colour crMask become the transparent ones.
int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
int WINAPI ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i);
COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl);
BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int *cx, int *cy);
BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                             COLORREF rgbFg, UINT fStyle);
// Makes a new icon, which the caller has to destroy.
HICON WINAPI ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);
HIMAGELIST WINAPI ImageList_LoadImageA(HINSTANCE hi, LPCSTR lpbmp, int cx, int cGrow, COLORREF crMask, UINT uType,
                                       UINT uFlags);
#define ImageList_LoadImage ImageList_LoadImageA

// An index of -1 appends a new image in place of replacing one.
#define ImageList_AddIcon(himl, hicon) ImageList_ReplaceIcon(himl, -1, hicon)
// For removal, -1 stands for every image in the list.
#define ImageList_RemoveAll(himl) ImageList_Remove(himl, -1)
// The expansion drops hi, so its argument is never evaluated.
#define ImageList_ExtractIcon(hi, himl, i) ImageList_GetIcon(himl, i, 0)
#define ImageList_LoadBitmap(hi, lpbmp, cx, cGrow, crMask) \
    ImageList_LoadImage(hi, lpbmp, cx, cGrow, crMask, IMAGE_BITMAP, 0)


// What the item controls share: text and image callbacks, common notifications.
#define LPSTR_TEXTCALLBACKA ((LPSTR)(LONG_PTR)-1)
// A marker and not an address: the pointer value -1 says that the parent supplies the text on
// demand. Compare pszText with it before reading any string through it.
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA
#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)
// The same arrangement for a tree item's cChildren: the parent is asked whether the item has
// children when the tree needs to know.
#define I_CHILDRENCALLBACK (-1)

// Notifications every common control may send.
#define NM_FIRST (0U - 0U)
// These codes are shared by the controls, so a parent with several of them has to look at hwndFrom
// or idFrom in the NMHDR as well.
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

// Tree views.
#define WC_TREEVIEWA "SysTreeView32"
#define WC_TREEVIEW WC_TREEVIEWA

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
// Lines and buttons are left out at the top level without this style, even when TVS_HASLINES and
// TVS_HASBUTTONS are set.
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000
#define TVS_NOHSCROLL 0x8000

// Left incomplete in this header, so HTREEITEM is an opaque handle with a type of its own that
// does not mix with other pointers.
struct _TREEITEM;
typedef struct _TREEITEM *HTREEITEM;

// The four special handles are 0xFFFF0000 to 0xFFFF0003, sign-extended to pointer width. TVI_ROOT
// stands for a parent, the other three for a place among its children.
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIF_INTEGRAL 0x0080
#define TVIF_DI_SETITEM 0x1000

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_EXPANDPARTIAL 0x0080
#define TVIS_OVERLAYMASK 0x0F00
// Bits 12 to 15 hold the one-based number of a state image, zero for none. The overlay number sits
// below it in bits 8 to 11, so both are fields to mask and shift and not flags.
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000

// The mask says which of the other fields count, and a field without its TVIF_ bit is ignored.
// state goes with stateMask, which names the bits to change. cchTextMax matters when text is read
// into pszText, not when it is set.
typedef struct tagTVITEMA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
} TVITEMA, *LPTVITEMA;
typedef TVITEMA TVITEM;
typedef TVITEMA TV_ITEM;
static_assert(sizeof(TVITEMA) == 56 && offsetof(TVITEMA, pszText) == 24 && offsetof(TVITEMA, iImage) == 36 &&
              offsetof(TVITEMA, cChildren) == 44 && offsetof(TVITEMA, lParam) == 48);

// The fields up to lParam repeat TVITEMA in the same order, so code that knows the shorter
// structure can read the start of this one. iIntegral, the height in units of the normal item
// height, counts only with TVIF_INTEGRAL.
typedef struct tagTVITEMEXA {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
    int iIntegral;
} TVITEMEXA, *LPTVITEMEXA;
static_assert(sizeof(TVITEMEXA) == 64 && offsetof(TVITEMEXA, iIntegral) == 56);

typedef struct tagTVINSERTSTRUCTA {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    // Both forms start at offset 16, so a program may fill in either one. The union takes the
    // larger size, giving 16 + 64 = 80.
    union {
        TVITEMEXA itemex;
        TVITEMA item;
    };
} TVINSERTSTRUCTA, *LPTVINSERTSTRUCTA;
typedef TVINSERTSTRUCTA TVINSERTSTRUCT;
static_assert(sizeof(TVINSERTSTRUCTA) == 80 && offsetof(TVINSERTSTRUCTA, item) == 16);

// Tree views count their messages from 0x1100, headers from 0x1200 and list views from 0x1000, so
// these ranges do not overlap each other.
#define TV_FIRST 0x1100
#define TVM_INSERTITEMA (TV_FIRST + 0)
#define TVM_INSERTITEM TVM_INSERTITEMA
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
// wParam takes a TVGN_ relation and lParam the item to start from. For TVGN_ROOT and TVGN_CARET
// the starting item does not matter.
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEMA (TV_FIRST + 12)
#define TVM_GETITEM TVM_GETITEMA
#define TVM_SETITEMA (TV_FIRST + 13)
#define TVM_SETITEM TVM_SETITEMA
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SETITEMHEIGHT (TV_FIRST + 27)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)
#define TVM_GETITEMSTATE (TV_FIRST + 39)

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Has the bits of both collapse and expand, 1 | 2 = 3. Mask with TVE_ACTIONMASK and compare the
// whole value, since a test for TVE_EXPAND alone also matches a toggle.
#define TVE_TOGGLE 0x0003
#define TVE_ACTIONMASK 0x0003

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

// The caller fills in pt in client coordinates, and TVM_HITTEST writes flags and hItem.
typedef struct tagTVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;
static_assert(sizeof(TVHITTESTINFO) == 16 + sizeof(void *) && offsetof(TVHITTESTINFO, hItem) == 16);

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
// 0x02 | 0x04 | 0x40 = 0x46: icon, label and state image. The indent, the expand button and the
// space right of the label are not part of the item in this sense.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

// Reported in the action field of the selection notifications, so a parent can tell a user's
// choice from one made by a message.
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

#define TVN_FIRST (0U - 400U)
// Sent before the selection moves, and a parent that returns TRUE keeps it where it is.
// TVN_SELCHANGEDA comes afterwards and cannot be refused.
#define TVN_SELCHANGINGA (TVN_FIRST - 1)
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_GETDISPINFOA (TVN_FIRST - 3)
#define TVN_SETDISPINFOA (TVN_FIRST - 4)
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
#define TVN_DELETEITEMA (TVN_FIRST - 9)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_SELCHANGING TVN_SELCHANGINGA
#define TVN_SELCHANGED TVN_SELCHANGEDA
#define TVN_GETDISPINFO TVN_GETDISPINFOA
#define TVN_SETDISPINFO TVN_SETDISPINFOA
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGA
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDA
#define TVN_DELETEITEM TVN_DELETEITEMA

typedef struct tagNMTREEVIEWA {
    NMHDR hdr;
    UINT action;
    TVITEMA itemOld;
    TVITEMA itemNew;
    POINT ptDrag;
} NMTREEVIEWA, *LPNMTREEVIEWA;
typedef NMTREEVIEWA NMTREEVIEW;
typedef LPNMTREEVIEWA LPNMTREEVIEW;
// Four bytes of padding follow action, then two items of 56 bytes: 32 + 56 = 88 and 88 + 56 = 144.
static_assert(sizeof(NMTREEVIEWA) == 152 && offsetof(NMTREEVIEWA, itemOld) == 32 &&
              offsetof(NMTREEVIEWA, itemNew) == 88 && offsetof(NMTREEVIEWA, ptDrag) == 144);

typedef struct tagTVDISPINFOA {
    NMHDR hdr;
    TVITEMA item;
} NMTVDISPINFOA, *LPNMTVDISPINFOA;
typedef NMTVDISPINFOA NMTVDISPINFO;
typedef NMTVDISPINFOA TV_DISPINFO;
static_assert(sizeof(NMTVDISPINFOA) == 80 && offsetof(NMTVDISPINFOA, item) == 24);

// Packed to a byte, as the system's own header lays it out.
#pragma pack(push, 1)
typedef struct tagTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
} NMTVKEYDOWN, *LPNMTVKEYDOWN;
#pragma pack(pop)
// Packing puts flags right after the two-byte key, at 26. Natural alignment would move it to 28
// and make the structure 32 bytes long.
static_assert(sizeof(NMTVKEYDOWN) == 30 && offsetof(NMTVKEYDOWN, wVKey) == 24 && offsetof(NMTVKEYDOWN, flags) == 26);

// Extended combo boxes.
#define WC_COMBOBOXEXA "ComboBoxEx32"
#define WC_COMBOBOXEX WC_COMBOBOXEXA

// These bits do not match those of the tree or list items: 0x04 is the selected image here but the
// lParam in TVIF_ and LVIF_. Masks cannot be carried over from one control to another.
#define CBEIF_TEXT 0x00000001
#define CBEIF_IMAGE 0x00000002
#define CBEIF_SELECTEDIMAGE 0x00000004
#define CBEIF_OVERLAY 0x00000008
#define CBEIF_INDENT 0x00000010
#define CBEIF_LPARAM 0x00000020
#define CBEIF_DI_SETITEM 0x10000000

// iItem is the position, and -1 stands for the item in the edit field, or for the end of the list
// on insertion.
typedef struct tagCOMBOBOXEXITEMA {
    UINT mask;
    INT_PTR iItem;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int iOverlay;
    int iIndent;
    LPARAM lParam;
} COMBOBOXEXITEMA, *PCOMBOBOXEXITEMA;
typedef COMBOBOXEXITEMA COMBOBOXEXITEM;
typedef const COMBOBOXEXITEMA *PCCOMBOEXITEMA;
static_assert(sizeof(COMBOBOXEXITEMA) == 56 && offsetof(COMBOBOXEXITEMA, iItem) == 8 &&
              offsetof(COMBOBOXEXITEMA, cchTextMax) == 24 && offsetof(COMBOBOXEXITEMA, iIndent) == 40 &&
              offsetof(COMBOBOXEXITEMA, lParam) == 48);

#define CBEM_INSERTITEMA (WM_USER + 1)
#define CBEM_INSERTITEM CBEM_INSERTITEMA
#define CBEM_SETIMAGELIST (WM_USER + 2)
#define CBEM_GETIMAGELIST (WM_USER + 3)
#define CBEM_GETITEMA (WM_USER + 4)
#define CBEM_GETITEM CBEM_GETITEMA
#define CBEM_SETITEMA (WM_USER + 5)
#define CBEM_SETITEM CBEM_SETITEMA
// No message of its own: the plain combo box message does the work.
#define CBEM_DELETEITEM CB_DELETESTRING
#define CBEM_GETCOMBOCONTROL (WM_USER + 6)
#define CBEM_HASEDITCHANGED (WM_USER + 10)

#define CBEN_FIRST (0U - 800U)
// Subtracting zero makes this code the same as CBEN_FIRST, 0U - 800.
#define CBEN_GETDISPINFOA (CBEN_FIRST - 0)
#define CBEN_INSERTITEM (CBEN_FIRST - 1)
#define CBEN_DELETEITEM (CBEN_FIRST - 2)
#define CBEN_BEGINEDIT (CBEN_FIRST - 4)
#define CBEN_ENDEDITA (CBEN_FIRST - 5)
#define CBEN_GETDISPINFO CBEN_GETDISPINFOA
#define CBEN_ENDEDIT CBEN_ENDEDITA

// The values of iWhy in NMCBEENDEDITA, telling the parent what ended the edit.
#define CBENF_KILLFOCUS 1
#define CBENF_RETURN 2
#define CBENF_ESCAPE 3
#define CBENF_DROPDOWN 4

#define CBEMAXSTRLEN 260

typedef struct {
    NMHDR hdr;
    COMBOBOXEXITEMA ceItem;
} NMCOMBOBOXEXA, *PNMCOMBOBOXEXA;
typedef NMCOMBOBOXEXA NMCOMBOBOXEX;
typedef PNMCOMBOBOXEXA PNMCOMBOBOXEX;
static_assert(sizeof(NMCOMBOBOXEXA) == 80 && offsetof(NMCOMBOBOXEXA, ceItem) == 24);

// The text is stored inside the structure, so it is valid only as long as the notification is. 32
// + 260 puts iWhy at 292.
typedef struct {
    NMHDR hdr;
    BOOL fChanged;
    int iNewSelection;
    char szText[CBEMAXSTRLEN];
    int iWhy;
} NMCBEENDEDITA, *PNMCBEENDEDITA, *LPNMCBEENDEDITA;
typedef NMCBEENDEDITA NMCBEENDEDIT;
typedef PNMCBEENDEDITA PNMCBEENDEDIT;
static_assert(sizeof(NMCBEENDEDITA) == 296 && offsetof(NMCBEENDEDITA, iNewSelection) == 28 &&
              offsetof(NMCBEENDEDITA, szText) == 32 && offsetof(NMCBEENDEDITA, iWhy) == 292);

// Animation controls.
#define ANIMATE_CLASSA "SysAnimate32"
#define ANIMATE_CLASS ANIMATE_CLASSA

#define ACS_CENTER 0x0001
#define ACS_TRANSPARENT 0x0002
#define ACS_AUTOPLAY 0x0004
#define ACS_TIMER 0x0008

#define ACM_OPENA (WM_USER + 100)
#define ACM_OPEN ACM_OPENA
#define ACM_PLAY (WM_USER + 101)
#define ACM_STOP (WM_USER + 102)
#define ACM_ISPLAYING (WM_USER + 104)

#define ACN_START 1
#define ACN_STOP 2

// szName may be a file name or a resource id made into a pointer, and hInst names the module that
// holds the resource.
#define Animate_OpenEx(hwnd, hInst, szName) (BOOL)SendMessageA((hwnd), ACM_OPENA, (WPARAM)(hInst), (LPARAM)(LPCSTR)(szName))
#define Animate_Open(hwnd, szName) Animate_OpenEx((hwnd), 0, (szName))
// MAKELONG keeps 16 bits of each frame number, the first frame in the low half. An end of -1
// becomes 0xFFFF, the last frame, and a repeat count of -1 plays without end.
#define Animate_Play(hwnd, from, to, rep) (BOOL)SendMessageA((hwnd), ACM_PLAY, (WPARAM)(rep), (LPARAM)MAKELONG(from, to))
#define Animate_Stop(hwnd) (BOOL)SendMessageA((hwnd), ACM_STOP, 0, 0)
// Opening a null name unloads the current clip.
#define Animate_Close(hwnd) Animate_Open((hwnd), NULL)
// Plays from a frame to the same frame once, which leaves it on show. The frame argument is
// expanded twice, so it must have no side effects.
#define Animate_Seek(hwnd, frame) Animate_Play((hwnd), (frame), (frame), 1)

// Tool tips.
#define TOOLTIPS_CLASSA "tooltips_class32"
#define TOOLTIPS_CLASS TOOLTIPS_CLASSA

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_NOANIMATE 0x10
#define TTS_NOFADE 0x20
#define TTS_BALLOON 0x40

// Says that uId holds a window handle, so the tool is that whole window and rect is not used.
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
// Lets the tip control watch the tool's mouse messages itself. Without it the program has to pass
// them on with TTM_RELAYEVENT.
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100
#define TTF_DI_SETITEM 0x8000

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

// hwnd and uId together identify a tool, so later messages about it must give the same pair that
// added it. cbSize has to be set first, as it tells the control how many of the fields exist.
typedef struct tagTOOLINFOA {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPSTR lpszText;
    LPARAM lParam;
    void *lpReserved;
} TTTOOLINFOA, *PTOOLINFOA, *LPTTTOOLINFOA;
typedef TTTOOLINFOA TTTOOLINFO;
typedef TTTOOLINFOA TOOLINFO;
typedef LPTTTOOLINFOA LPTOOLINFO;
static_assert(sizeof(TTTOOLINFOA) == 72 && offsetof(TTTOOLINFOA, uId) == 16 && offsetof(TTTOOLINFOA, rect) == 24 &&
              offsetof(TTTOOLINFOA, hinst) == 40 && offsetof(TTTOOLINFOA, lpszText) == 48 &&
              offsetof(TTTOOLINFOA, lParam) == 56);
// The sizes older programs give in cbSize: up to the text, and up to lParam.
#define TTTOOLINFOA_V1_SIZE 56
// 64 is where lpReserved starts, just past the 8 bytes of lParam at 56. The full structure is 72,
// so all three sizes can be told apart by cbSize.
#define TTTOOLINFOA_V2_SIZE 64

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_ADDTOOL TTM_ADDTOOLA
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_DELTOOL TTM_DELTOOLA
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTA
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLINFOA (WM_USER + 8)
#define TTM_GETTOOLINFO TTM_GETTOOLINFOA
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_GETTEXT TTM_GETTEXTA
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTA
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_GETDELAYTIME (WM_USER + 21)
// A width also turns on line breaking in the tip. The value -1 goes back to a single line of any
// length.
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)

#define TTN_FIRST (0U - 520)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_GETDISPINFO TTN_GETDISPINFOA
// An older name for the same code, so a handler needs only one case for both.
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
#define TTN_NEEDTEXT TTN_NEEDTEXTA

// The parent answers by copying up to 79 characters and a null into szText, or by pointing
// lpszText at a longer text that stays valid after the handler returns.
typedef struct tagNMTTDISPINFOA {
    NMHDR hdr;
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} NMTTDISPINFOA, *LPNMTTDISPINFOA;
typedef NMTTDISPINFOA NMTTDISPINFO;
typedef NMTTDISPINFOA TOOLTIPTEXTA;
typedef NMTTDISPINFOA TOOLTIPTEXT;
typedef LPNMTTDISPINFOA LPTOOLTIPTEXTA;
typedef LPNMTTDISPINFOA LPTOOLTIPTEXT;
static_assert(sizeof(NMTTDISPINFOA) == 136 && offsetof(NMTTDISPINFOA, szText) == 32 &&
              offsetof(NMTTDISPINFOA, hinst) == 112 && offsetof(NMTTDISPINFOA, uFlags) == 120 &&
              offsetof(NMTTDISPINFOA, lParam) == 128);
// Header controls.
#define WC_HEADERA "SysHeader32"
#define WC_HEADER WC_HEADERA

#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002
#define HDS_HOTTRACK 0x0004
#define HDS_HIDDEN 0x0008
#define HDS_DRAGDROP 0x0040
#define HDS_FULLDRAG 0x0080

#define HDI_WIDTH 0x0001
// The same bit as the width: cxy holds one measure, read as a height when the header is vertical.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010
#define HDI_IMAGE 0x0020
#define HDI_ORDER 0x0080

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
// The low two bits are one alignment value, with left as zero. Mask them before comparing, since a
// test for the HDF_LEFT bit can never succeed.
#define HDF_JUSTIFYMASK 0x0003
#define HDF_SORTDOWN 0x0200
#define HDF_SORTUP 0x0400
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000

#define HHT_NOWHERE 0x0001
#define HHT_ONHEADER 0x0002
#define HHT_ONDIVIDER 0x0004
#define HHT_ONDIVOPEN 0x0008
#define HHT_ABOVE 0x0100
#define HHT_BELOW 0x0200
#define HHT_TORIGHT 0x0400
#define HHT_TOLEFT 0x0800

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
// lParam is an HDLAYOUT. The header works out its own place within prc, writes it to pwpos and
// cuts prc down to what is left for the content below.
#define HDM_LAYOUT (HDM_FIRST + 5)
#define HDM_HITTEST (HDM_FIRST + 6)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_SETIMAGELIST (HDM_FIRST + 8)
#define HDM_GETIMAGELIST (HDM_FIRST + 9)
// An index is fixed when a column is inserted, while its order is where it now stands on the
// screen after dragging. This turns the second into the first.
#define HDM_ORDERTOINDEX (HDM_FIRST + 15)
#define HDM_GETORDERARRAY (HDM_FIRST + 17)
#define HDM_SETORDERARRAY (HDM_FIRST + 18)
#define HDM_INSERTITEM HDM_INSERTITEMA
#define HDM_GETITEM HDM_GETITEMA
#define HDM_SETITEM HDM_SETITEMA

#define HDN_FIRST (0U - 300U)
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_ITEMCLICKA (HDN_FIRST - 2)
#define HDN_ITEMDBLCLICKA (HDN_FIRST - 3)
#define HDN_DIVIDERDBLCLICKA (HDN_FIRST - 5)
#define HDN_BEGINTRACKA (HDN_FIRST - 6)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_TRACKA (HDN_FIRST - 8)
#define HDN_BEGINDRAG (HDN_FIRST - 10)
#define HDN_ENDDRAG (HDN_FIRST - 11)
#define HDN_ITEMCHANGING HDN_ITEMCHANGINGA
#define HDN_ITEMCHANGED HDN_ITEMCHANGEDA
#define HDN_ITEMCLICK HDN_ITEMCLICKA
#define HDN_ITEMDBLCLICK HDN_ITEMDBLCLICKA
#define HDN_DIVIDERDBLCLICK HDN_DIVIDERDBLCLICKA
#define HDN_BEGINTRACK HDN_BEGINTRACKA
#define HDN_ENDTRACK HDN_ENDTRACKA
#define HDN_TRACK HDN_TRACKA

typedef struct _HD_ITEMA {
    UINT mask;
    int cxy;
    LPSTR pszText;
    HBITMAP hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
} HDITEMA, *LPHDITEMA;
typedef HDITEMA HDITEM;
typedef LPHDITEMA LPHDITEM;
static_assert(sizeof(HDITEMA) == 48 && offsetof(HDITEMA, pszText) == 8 && offsetof(HDITEMA, hbm) == 16 &&
              offsetof(HDITEMA, fmt) == 28 && offsetof(HDITEMA, lParam) == 32 && offsetof(HDITEMA, iOrder) == 44);

typedef struct _HD_LAYOUT {
    RECT *prc;
    WINDOWPOS *pwpos;
} HDLAYOUT, *LPHDLAYOUT;
static_assert(sizeof(HDLAYOUT) == 16);

typedef struct _HD_HITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
} HDHITTESTINFO, *LPHDHITTESTINFO;
static_assert(sizeof(HDHITTESTINFO) == 16 && offsetof(HDHITTESTINFO, iItem) == 12);

// pitem points to an item whose mask says which fields hold a value. It may be null, so check it
// before reading.
typedef struct tagNMHEADERA {
    NMHDR hdr;
    int iItem;
    int iButton;
    HDITEMA *pitem;
} NMHEADERA, *LPNMHEADERA;
typedef NMHEADERA NMHEADER;
typedef LPNMHEADERA LPNMHEADER;
static_assert(sizeof(NMHEADERA) == 40 && offsetof(NMHEADERA, iItem) == 24 && offsetof(NMHEADERA, pitem) == 32);

#define ODT_HEADER 100
#define ODT_LISTVIEW 102

// List views.
#define WC_LISTVIEWA "SysListView32"
#define WC_LISTVIEW WC_LISTVIEWA

#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The view is a two-bit number and not a set of flags: LVS_LIST, 3, contains the bit of
// LVS_REPORT, 1. Mask with this before comparing.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_ALIGNLEFT 0x0800
// The list stores no items, only their number, and asks the parent for each text as it is needed.
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

// Sent with LVM_SETEXTENDEDLISTVIEWSTYLE, whose wParam names the bits to change and whose lParam
// holds their new values. They are not window styles for CreateWindowEx.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_TWOCLICKACTIVATE 0x00000080
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_DOUBLEBUFFER 0x00010000

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010
#define LVIF_NORECOMPUTE 0x0800

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_OVERLAYMASK 0x0F00
#define LVIS_STATEIMAGEMASK 0xF000

#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_CUT 0x0004
#define LVNI_DROPHILITED 0x0008
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
// Shares 0x0008 with LVHT_ABOVE, as in the Windows headers, so that bit alone does not tell a
// state icon from a point above the list. The item index in the result does.
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
#define LVHT_TORIGHT 0x0020
#define LVHT_TOLEFT 0x0040

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008
#define LVFI_WRAP 0x0020
#define LVFI_NEARESTXY 0x0040

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// As in a header item, the alignment is a number in the low two bits, to be masked before it is
// compared.
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800
#define LVCFMT_BITMAP_ON_RIGHT 0x1000
#define LVCFMT_COL_HAS_IMAGES 0x8000

// Negative values stand in for a width in LVM_SETCOLUMNWIDTH: this one fits the widest text of the
// column, the next takes the header's text into account as well.
#define LVSCW_AUTOSIZE -1
#define LVSCW_AUTOSIZE_USEHEADER -2

#define LVKF_ALT 0x0001
#define LVKF_CONTROL 0x0002
#define LVKF_SHIFT 0x0004

#define I_IMAGENONE (-2)

#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
// The search starts after the item in wParam, so -1 begins at the top. Passing each result back in
// walks the selected items until -1 comes back.
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_FINDITEMA (LVM_FIRST + 13)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_GETSTRINGWIDTHA (LVM_FIRST + 17)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
// The row is given in wParam and not in the structure, whose iItem is not used. iSubItem, pszText
// and cchTextMax have to be set.
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
// wParam is passed through to the comparison function as its third argument, and lParam is the
// function itself.
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_SETCOLUMNORDERARRAY (LVM_FIRST + 58)
#define LVM_GETCOLUMNORDERARRAY (LVM_FIRST + 59)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_GETITEM LVM_GETITEMA
#define LVM_SETITEM LVM_SETITEMA
#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_FINDITEM LVM_FINDITEMA
#define LVM_GETSTRINGWIDTH LVM_GETSTRINGWIDTHA
#define LVM_GETCOLUMN LVM_GETCOLUMNA
#define LVM_SETCOLUMN LVM_SETCOLUMNA
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA

#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)

// iSubItem 0 is the item itself, and higher numbers are the further columns of its row. As with
// tree items, mask names the fields that count and stateMask the state bits.
typedef struct tagLVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
} LVITEMA, *LPLVITEMA;
typedef LVITEMA LVITEM;
typedef LPLVITEMA LPLVITEM;
static_assert(sizeof(LVITEMA) == 56 && offsetof(LVITEMA, pszText) == 24 && offsetof(LVITEMA, cchTextMax) == 32 &&
              offsetof(LVITEMA, lParam) == 40 && offsetof(LVITEMA, iIndent) == 48);

typedef struct tagLVCOLUMNA {
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
} LVCOLUMNA, *LPLVCOLUMNA;
typedef LVCOLUMNA LVCOLUMN;
typedef LPLVCOLUMNA LPLVCOLUMN;
static_assert(sizeof(LVCOLUMNA) == 40 && offsetof(LVCOLUMNA, pszText) == 16 && offsetof(LVCOLUMNA, iSubItem) == 28 &&
              offsetof(LVCOLUMNA, iOrder) == 36);

typedef struct tagLVFINDINFOA {
    UINT flags;
    LPCSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
} LVFINDINFOA, *LPFINDINFOA;
typedef LVFINDINFOA LVFINDINFO;
static_assert(sizeof(LVFINDINFOA) == 40 && offsetof(LVFINDINFOA, psz) == 8 && offsetof(LVFINDINFOA, pt) == 24 &&
              offsetof(LVFINDINFOA, vkDirection) == 32);

// No member is wider than four bytes, so there is no padding and the size is 20.
// LVM_SUBITEMHITTEST fills in iSubItem as well as the item.
typedef struct tagLVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
} LVHITTESTINFO, *LPLVHITTESTINFO;
static_assert(sizeof(LVHITTESTINFO) == 20 && offsetof(LVHITTESTINFO, iSubItem) == 16);

typedef struct tagNMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;
// uChanged ends at 44 and ptAction needs only 4-byte alignment, so it follows directly. The 4
// bytes of padding come after it, before lParam at 56.
static_assert(sizeof(NMLISTVIEW) == 64 && offsetof(NMLISTVIEW, iItem) == 24 && offsetof(NMLISTVIEW, uChanged) == 40 &&
              offsetof(NMLISTVIEW, ptAction) == 44 && offsetof(NMLISTVIEW, lParam) == 56);

// The fields up to lParam match NMLISTVIEW in order and offset, so a handler may read this as one.
// uKeyFlags adds the LVKF_ keys held down during the click.
typedef struct tagNMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;
static_assert(sizeof(NMITEMACTIVATE) == 72 && offsetof(NMITEMACTIVATE, ptAction) == 44 &&
              offsetof(NMITEMACTIVATE, uKeyFlags) == 64);

// Gets the lParam of two items and the value sent with LVM_SORTITEMS. A negative result puts the
// first item before the second, a positive one after it.
typedef int(CALLBACK *PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

// Moves a state image number into bits 12 to 15. With LVS_EX_CHECKBOXES, image 1 is the empty box
// and image 2 the ticked one, giving 0x1000 and 0x2000.
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)
// Property sheets.
#include "prsht.h"

// List view items whose text the parent gives when it is needed (LPSTR_TEXTCALLBACK).
#define LVN_GETDISPINFOA (LVN_FIRST - 50)
#define LVN_GETDISPINFO LVN_GETDISPINFOA
// Set in the answer's mask, it makes the list store what the parent gave, so it does not ask for
// that item again.
#define LVIF_DI_SETITEM 0x1000
// item.mask says what the list wants, and iItem and iSubItem say for which cell. For text, the
// parent fills the buffer at pszText or points it at a string of its own.
typedef struct tagLVDISPINFO {
    NMHDR hdr;
    LVITEMA item;
} NMLVDISPINFOA, *LPNMLVDISPINFOA;
typedef NMLVDISPINFOA NMLVDISPINFO;
typedef NMLVDISPINFOA LV_DISPINFO;
static_assert(offsetof(NMLVDISPINFOA, item) == 24 && sizeof(NMLVDISPINFOA) == 24 + sizeof(LVITEMA));

// Toolbar buttons read and changed one at a time (TB_GETBUTTONINFO / TB_SETBUTTONINFO).
#define TBIF_IMAGE 0x00000001
#define TBIF_TEXT 0x00000002
#define TBIF_STATE 0x00000004
#define TBIF_STYLE 0x00000008
#define TBIF_LPARAM 0x00000010
#define TBIF_COMMAND 0x00000020
// Makes wParam a button's position. Without it wParam is the command id.
#define TBIF_BYINDEX 0x80000000
#define TB_GETBUTTONINFOA (WM_USER + 65)
#define TB_SETBUTTONINFOA (WM_USER + 66)
#define TB_GETBUTTONINFO TB_GETBUTTONINFOA
#define TB_SETBUTTONINFO TB_SETBUTTONINFOA
// cbSize must be set before either message, and dwMask selects the TBIF_ fields to read or write.
// When text is read, pszText and cchText describe the caller's buffer.
typedef struct {
    UINT cbSize;
    DWORD dwMask;
    int idCommand;
    int iImage;
    BYTE fsState;
    BYTE fsStyle;
    WORD cx;
    DWORD_PTR lParam;
    LPSTR pszText;
    int cchText;
} TBBUTTONINFOA, *LPTBBUTTONINFOA;
typedef TBBUTTONINFOA TBBUTTONINFO;
typedef LPTBBUTTONINFOA LPTBBUTTONINFO;
static_assert(sizeof(TBBUTTONINFOA) == 48 && offsetof(TBBUTTONINFOA, iImage) == 12 &&
              offsetof(TBBUTTONINFOA, fsState) == 16 && offsetof(TBBUTTONINFOA, cx) == 18 &&
              offsetof(TBBUTTONINFOA, lParam) == 24 && offsetof(TBBUTTONINFOA, pszText) == 32 &&
              offsetof(TBBUTTONINFOA, cchText) == 40);
