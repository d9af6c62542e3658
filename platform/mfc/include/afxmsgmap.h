// Message maps: each class that handles messages keeps a table of entries, and its base's table
// follows it. An entry says which message (and for WM_COMMAND and WM_NOTIFY, which code and
// which ids) it takes, and holds a small function, made by the entry's macro, that unpacks the
// message's parameters and calls the handler with the arguments its afx_msg signature names.
#pragma once

#include <windows.h>

// Macros build static tables that pair a message with a captureless lambda. BEGIN_MESSAGE_MAP
// opens a function and an array inside it, the ON_ macros add elements, and END_MESSAGE_MAP closes
// the array and links it to the base's table, so the three must appear in that order. A lookup can
// start at the virtual GetMessageMap and climb through pfnGetBaseMap. The matching entry's lambda
// casts the target to the map's class, unpacks an AFX_CALL and calls the member function. Its BOOL
// says whether the message was taken, while the value for Windows travels apart from it, in
// lResult.
class CCmdTarget;

#define afx_msg

// The message being handled as an entry sees it; the entry leaves the answer in lResult.
struct AFX_CALL {
    // The entries here do not read it; they are already specific to one message or one registered
    // number.
    UINT message;
    // Its meaning depends on the message, and each macro casts it: an HDC for WM_ERASEBKGND, a
    // timer id for WM_TIMER, key flags for the mouse.
    WPARAM wParam;
    LPARAM lParam;
    // The command or control id, which range handlers need to tell which id fired. The colour
    // entries read the kind of control from it instead.
    UINT nID;
    // Read by the CN_UPDATE_COMMAND_UI entries, which cast it to CCmdUI without a check, so
    // whoever calls them must put one here.
    void *pExtra;
    // Entries whose handler returns nothing leave it untouched, so the caller must set a default
    // before calling pfn.
    LRESULT lResult;
};

// Calls the handler; FALSE from an _EX entry passes the command on along the route.
using AFX_HANDLER = BOOL (*)(CCmdTarget *target, AFX_CALL &call);

// AFX_ENTRY and the closing element fill the members by position, so a change in their order must
// be made in both macros too.
struct AFX_MSGMAP_ENTRY {
    // 0 does not mark the end of a table, because registered-message entries carry 0 as well; the
    // closing entry differs by its null pfn and null pnRegistered.
    UINT nMessage;
    // The notification code, or 0 for entries that have none. Negative WM_NOTIFY codes are stored
    // as UINT: LVN_COLUMNCLICK, -108, becomes 0xFFFFFF94.
    UINT nCode;
    // First id of an inclusive range that ends at nLastID. An entry for one id has both equal;
    // window messages and reflected entries have 0 in both.
    UINT nID;
    UINT nLastID;
    // Set for ON_REGISTERED_MESSAGE: the variable that holds the message's number once it is registered.
    const UINT *pnRegistered;
    // A plain function pointer, which the lambda converts to because it captures nothing; all it
    // knows arrives in its two arguments.
    AFX_HANDLER pfn;
};

// The base is reached through a function rather than a pointer to its map, because each map is a
// static local made on the first call. No order of initialisation between source files matters.
struct AFX_MSGMAP {
    const AFX_MSGMAP *(*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY *lpEntries;
};

// WM_COMMAND's code for a command from a menu, an accelerator or a toolbar; the code under which
// the route asks a command's handlers whether it is enabled.
#define CN_COMMAND 0
// WM_COMMAND carries its code in 16 bits, at most 0xFFFF, so 0xFFFFFFFF cannot be mistaken for a
// control's notification.
#define CN_UPDATE_COMMAND_UI (static_cast<UINT>(-1))

// The access is left at protected, so members declared after the macro are protected unless a new
// specifier follows. The static function lets a derived map name its base's table without an
// object; the virtual one finds the table of the object's own class.
#define DECLARE_MESSAGE_MAP()                                                                                        \
protected:                                                                                                           \
    static const AFX_MSGMAP *GetThisMessageMap();                                                                    \
    const AFX_MSGMAP *GetMessageMap() const override;

// ThisClass and TheBaseClass are names the later macros rely on. The lambdas are written inside a
// member function, so handlers may be protected or private. Naming a more distant base leaves out
// the handlers of the classes between.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                       \
    const AFX_MSGMAP *theClass::GetMessageMap() const { return GetThisMessageMap(); }                                \
    const AFX_MSGMAP *theClass::GetThisMessageMap()                                                                  \
    {                                                                                                                \
        using ThisClass = theClass;                                                                                  \
        using TheBaseClass = baseClass;                                                                              \
        static const AFX_MSGMAP_ENTRY entries[] = {

// The zero entry ends the table, which stores no length; without it a walk would run past the
// array.
#define END_MESSAGE_MAP()                                                                                            \
    {0, 0, 0, 0, nullptr, nullptr}                                                                                   \
    }                                                                                                                \
    ;                                                                                                                \
    static const AFX_MSGMAP map{&TheBaseClass::GetThisMessageMap, entries};                                          \
    return &map;                                                                                                     \
    }

// An entry whose handler runs the statements after the numbers with `self` the object and `call`
// the message.
#define AFX_ENTRY(message, code, id, lastId, registered, ...)                                                        \
    {message, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(lastId), registered,                 \
     [](CCmdTarget *target, [[maybe_unused]] AFX_CALL &call) -> BOOL {                                               \
         [[maybe_unused]] ThisClass *self = static_cast<ThisClass *>(target);                                        \
         __VA_ARGS__;                                                                                                \
         return TRUE;                                                                                                \
     }},

// The statements come in as variadic arguments because they may hold commas outside parentheses,
// which the preprocessor would otherwise split into separate arguments.
#define AFX_WM(message, ...) AFX_ENTRY(message, 0, 0, 0, nullptr, __VA_ARGS__)

// Commands and what the route asks about them.
#define ON_COMMAND(id, memberFxn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, self->memberFxn())
// The handler's own BOOL is returned before the TRUE that closes a plain entry, so a handler can
// decline the command. It gets the id, so it can serve several entries.
#define ON_COMMAND_EX(id, memberFxn)                                                                                 \
    AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, return self->memberFxn(call.nID))
// Both ends belong to the range: with 100 to 109, command 103 calls the handler with 103, and
// subtracting the first id gives index 3.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                      \
    AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, nullptr, self->memberFxn(call.nID))
// The same id may also have an ON_COMMAND entry; the code keeps the question and the command
// apart.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                          \
    AFX_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, nullptr, self->memberFxn(static_cast<CCmdUI *>(call.pExtra)))
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                            \
    AFX_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, nullptr,                                                 \
              self->memberFxn(static_cast<CCmdUI *>(call.pExtra)))

// A control's notifications to its parent: WM_COMMAND codes and WM_NOTIFY codes.
#define ON_CONTROL(code, id, memberFxn) AFX_ENTRY(WM_COMMAND, code, id, id, nullptr, self->memberFxn())
// The id is the handler's one argument, as the code is already fixed by the entry.
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                                                                \
    AFX_ENTRY(WM_COMMAND, code, id, idLast, nullptr, self->memberFxn(call.nID))
// BN_CLICKED is 0, the same as CN_COMMAND, so this makes the same entry as ON_COMMAND for that id.
// A button and a menu item that share an id share the handler.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// Ordinary push buttons send this code only with the BS_NOTIFY style.
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// Sent after the edit control has redrawn its text; EN_UPDATE comes before the redraw.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
// A list box sends this only with LBS_NOTIFY. LBN_SELCHANGE and CBN_SELCHANGE are both 1, so the
// id alone separates a list box from a combo box here.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// It comes before the combo's edit field takes the new text, so read the choice by its index.
// Setting the selection from code does not send it.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
// The handler answers through the pointer to lResult. The cast from NMHDR to the larger structure
// that belongs to the code is left to the handler.
#define ON_NOTIFY(code, id, memberFxn)                                                                               \
    AFX_ENTRY(WM_NOTIFY, code, id, id, nullptr,                                                                      \
              self->memberFxn(reinterpret_cast<NMHDR *>(call.lParam), &call.lResult))
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                                 \
    AFX_ENTRY(WM_NOTIFY, code, id, idLast, nullptr,                                                                  \
              self->memberFxn(call.nID, reinterpret_cast<NMHDR *>(call.lParam), &call.lResult))

// Messages by number.
#define ON_MESSAGE(message, memberFxn)                                                                               \
    AFX_WM(message, call.lResult = self->memberFxn(call.wParam, call.lParam))
// The number exists only at run time, so the entry keeps the variable's address. The variable must
// live as long as the table, and may be filled after the table is built.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                           \
    AFX_ENTRY(0, 0, 0, 0, &(nMessageVariable), call.lResult = self->memberFxn(call.wParam, call.lParam))

// The window messages, each with the handler MFC documents.
#define ON_WM_CREATE()                                                                                               \
    AFX_WM(WM_CREATE, call.lResult = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(call.lParam)))
#define ON_WM_DESTROY() AFX_WM(WM_DESTROY, self->OnDestroy())
#define ON_WM_CLOSE() AFX_WM(WM_CLOSE, self->OnClose())
#define ON_WM_TIMER() AFX_WM(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(call.wParam)))
// The message counts as handled, so OnPaint must validate the window, as BeginPaint does, or
// WM_PAINT keeps coming.
#define ON_WM_PAINT() AFX_WM(WM_PAINT, self->OnPaint())
// A nonzero answer tells Windows that the background is already erased.
#define ON_WM_ERASEBKGND()                                                                                           \
    AFX_WM(WM_ERASEBKGND,                                                                                            \
           call.lResult = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(call.wParam))))
#define ON_WM_SIZE()                                                                                                 \
    AFX_WM(WM_SIZE, self->OnSize(static_cast<UINT>(call.wParam), GET_X_LPARAM(call.lParam), GET_Y_LPARAM(call.lParam)))
// The coordinates are read as signed 16-bit values: x = -100, on a monitor to the left, arrives as
// 0xFF9C, which LOWORD would turn into 65436.
#define ON_WM_MOVE() AFX_WM(WM_MOVE, self->OnMove(GET_X_LPARAM(call.lParam), GET_Y_LPARAM(call.lParam)))
#define ON_WM_SHOWWINDOW()                                                                                           \
    AFX_WM(WM_SHOWWINDOW, self->OnShowWindow(static_cast<BOOL>(call.wParam), static_cast<UINT>(call.lParam)))
// Every WM_CTLCOLOR* message reaches it, the kind of control in nCtlColor.
#define ON_WM_CTLCOLOR()                                                                                             \
    AFX_WM(WM_CTLCOLOR, call.lResult = reinterpret_cast<LRESULT>(self->OnCtlColor(                                  \
                            CDC::FromHandle(reinterpret_cast<HDC>(call.wParam)),                                     \
                            CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam)), call.nID)))
// The comma operator runs the handler first and then sets the answer to TRUE.
#define ON_WM_DRAWITEM()                                                                                             \
    AFX_WM(WM_DRAWITEM,                                                                                              \
           self->OnDrawItem(static_cast<int>(call.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(call.lParam)),         \
           call.lResult = TRUE)
#define ON_WM_MEASUREITEM()                                                                                          \
    AFX_WM(WM_MEASUREITEM,                                                                                           \
           self->OnMeasureItem(static_cast<int>(call.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(call.lParam)),   \
           call.lResult = TRUE)
// The point is in screen coordinates; from the keyboard it is (-1, -1), and the handler must
// choose a place itself.
#define ON_WM_CONTEXTMENU()                                                                                          \
    AFX_WM(WM_CONTEXTMENU, self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)),              \
                                               CPoint(call.lParam)))
#define ON_WM_INITMENUPOPUP()                                                                                        \
    AFX_WM(WM_INITMENUPOPUP, self->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(call.wParam)),        \
                                                   LOWORD(call.lParam), static_cast<BOOL>(HIWORD(call.lParam))))
// When the menu closes, the flags are 0xFFFF and the menu handle is null.
#define ON_WM_MENUSELECT()                                                                                           \
    AFX_WM(WM_MENUSELECT,                                                                                            \
           self->OnMenuSelect(LOWORD(call.wParam), HIWORD(call.wParam), reinterpret_cast<HMENU>(call.lParam)))
#define ON_WM_SETFOCUS() AFX_WM(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam))))
#define ON_WM_KILLFOCUS()                                                                                            \
    AFX_WM(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam))))
// Keys: the repeat count in the low word of lParam, the scan code and flags above it.
#define AFX_WM_KEY(message, memberFxn)                                                                               \
    AFX_WM(message, self->memberFxn(static_cast<UINT>(call.wParam), LOWORD(call.lParam), HIWORD(call.lParam)))
// The third argument is the high word of lParam, so bit 30, the key's previous state, is tested as
// 0x4000 and is set for auto-repeat.
#define ON_WM_KEYDOWN() AFX_WM_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_WM_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_WM_KEY(WM_CHAR, OnChar)
#define AFX_WM_MOUSE(message, memberFxn)                                                                             \
    AFX_WM(message, self->memberFxn(static_cast<UINT>(call.wParam), CPoint(call.lParam)))
// Points are in client coordinates, and the first argument holds the MK_ flags of the keys and
// buttons held down.
#define ON_WM_MOUSEMOVE() AFX_WM_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_WM_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM_MOUSE(WM_LBUTTONUP, OnLButtonUp)
// The window class needs CS_DBLCLKS. The first click has already arrived as button down and up.
#define ON_WM_LBUTTONDBLCLK() AFX_WM_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_WM_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM_MOUSE(WM_RBUTTONUP, OnRButtonUp)
// FALSE refuses to let the session end. WM_ENDSESSION follows with the outcome, so final cleanup
// belongs in OnEndSession when its argument is TRUE.
#define ON_WM_QUERYENDSESSION() AFX_WM(WM_QUERYENDSESSION, call.lResult = self->OnQueryEndSession())
#define ON_WM_ENDSESSION() AFX_WM(WM_ENDSESSION, self->OnEndSession(static_cast<BOOL>(call.wParam)))
#define ON_WM_DEVICECHANGE()                                                                                         \
    AFX_WM(WM_DEVICECHANGE,                                                                                          \
           call.lResult = self->OnDeviceChange(static_cast<UINT>(call.wParam), static_cast<DWORD_PTR>(call.lParam)))
// Windows uses the low four bits of the command itself, so mask before comparing: 0xF012 & 0xFFF0
// gives 0xF010, SC_MOVE.
#define ON_WM_SYSCOMMAND() AFX_WM(WM_SYSCOMMAND, self->OnSysCommand(static_cast<UINT>(call.wParam), call.lParam))
#define ON_WM_ACTIVATE()                                                                                             \
    AFX_WM(WM_ACTIVATE, self->OnActivate(LOWORD(call.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam)), \
                                         static_cast<BOOL>(HIWORD(call.wParam))))
#define ON_WM_ACTIVATEAPP()                                                                                          \
    AFX_WM(WM_ACTIVATEAPP, self->OnActivateApp(static_cast<BOOL>(call.wParam), static_cast<DWORD>(call.lParam)))
// The handler changes the structure in place. An overlapped window can get this before WM_CREATE,
// so the handler must not count on what OnCreate sets up.
#define ON_WM_GETMINMAXINFO()                                                                                        \
    AFX_WM(WM_GETMINMAXINFO, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO *>(call.lParam)))
// The point is in screen coordinates, unlike those of the mouse messages above.
#define ON_WM_NCHITTEST() AFX_WM(WM_NCHITTEST, call.lResult = self->OnNcHitTest(CPoint(call.lParam)))
#define ON_WM_SETCURSOR()                                                                                            \
    AFX_WM(WM_SETCURSOR, call.lResult = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(call.wParam)),   \
                                                          LOWORD(call.lParam), HIWORD(call.lParam)))
// The position is the high word of wParam, 16 bits wide, and has meaning just for the thumb codes;
// longer ranges need GetScrollInfo. lParam is 0 when the window's own scroll bar sent the message.
#define AFX_WM_SCROLL(message, memberFxn)                                                                            \
    AFX_WM(message, self->memberFxn(LOWORD(call.wParam), HIWORD(call.wParam),                                        \
                                    static_cast<CScrollBar *>(CWnd::FromHandle(reinterpret_cast<HWND>(call.lParam)))))
#define ON_WM_HSCROLL() AFX_WM_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_WM_SCROLL(WM_VSCROLL, OnVScroll)

// Reflection: a control's own entries for what its parent gets for it. They are offered the
// message before the parent's map (WM_COMMAND, WM_NOTIFY) or when the parent has no handler of
// its own (WM_CTLCOLOR*); a plain entry keeps the message from the parent, an _EX entry's FALSE
// lets the parent have it too, and a colour entry's NULL brush leaves the colour to the parent.
#define WM_REFLECT_BASE 0xBC00
// The offset gives 0xBC00 + 0x0111 = 0xBD11, so a control's own notifications stay apart from the
// WM_COMMAND it gets from its children. The ids are 0, since the control speaks for itself.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                                          \
    AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, nullptr, self->memberFxn())
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                                       \
    AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, nullptr, return self->memberFxn())
// The entry's number is 0xBC00 + 0x004E = 0xBC4E, and what the handler writes through its second
// argument lands in lResult.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                                           \
    AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, nullptr,                                                      \
              self->memberFxn(reinterpret_cast<NMHDR *>(call.lParam), &call.lResult))
// The handler's BOOL decides who else sees the notification; it is separate from the answer
// written to lResult.
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                                        \
    AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, nullptr,                                                      \
              return self->memberFxn(reinterpret_cast<NMHDR *>(call.lParam), &call.lResult))
// The kind of control in nCtlColor, as for ON_WM_CTLCOLOR.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                     \
    AFX_WM(WM_REFLECT_BASE + WM_CTLCOLOR,                                                                            \
           call.lResult = reinterpret_cast<LRESULT>(                                                                 \
               self->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(call.wParam)), call.nID)))
