/*
 * Runs one modeless dialog as a whole program. Loading the dialog from the module's resources
 * delivers WM_INITDIALOG, which stores the Gallery's address in the window and fills the controls
 * before open() has its handle. The loop in run() then feeds accelerators and dialog keys to the
 * dialog procedures, which turn commands and timer messages into calls on that object. Both
 * procedures clear their window's member on WM_DESTROY, so a null main_ or details_ means that the
 * window is gone. OK, Cancel and Exit meet in end(), which reads the controls before destroying
 * them, and the quit message posted on destruction lets run() return.
 */
#include "Gallery.h"

#include "GalleryIds.h"

#include "ui/driver/ControlState.h"

#include <commctrl.h>

#include <array>
#include <string>

namespace ui::gallery {
namespace {

constexpr UINT_PTR tick_timer = 1;
constexpr int limited_length = 5;
constexpr int count_lowest = 0;
constexpr int count_highest = 99;
constexpr int count_start = 5;
// The progress bar goes round once every ten ticks.
constexpr int progress_steps = 10;

constexpr std::array list_items{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel"};
constexpr std::array droplist_items{"One", "Two", "Three"};
constexpr std::array dropdown_items{"Red wine", "White wine", "Water"};

// Null until WM_INITDIALOG has stored the pointer. A dialog can get messages before that one, so
// callers have to check the result.
Gallery *gallery_of(HWND dialog)
{
    return reinterpret_cast<Gallery *>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// One helper serves list boxes and combo boxes because LB_ADDSTRING and CB_ADDSTRING take their
// arguments alike: zero, then the string.
template <std::size_t count>
void add_items(HWND control, UINT add, const std::array<const char *, count> &items)
{
    for (const char *item : items)
        SendMessageA(control, add, 0, reinterpret_cast<LPARAM>(item));
}

// Text past 255 characters is cut off. The buffer starts zeroed, so a window that yields no text
// gives an empty string.
std::string text_of(HWND control)
{
    char text[256] = {};
    GetWindowTextA(control, text, sizeof text);
    return text;
}

} // namespace

std::unique_ptr<Gallery> Gallery::open(HINSTANCE instance)
{
    // The progress bar and spin control classes must be registered before the template is loaded,
    // or the dialog's creation fails on them.
    INITCOMMONCONTROLSEX classes{static_cast<DWORD>(sizeof(INITCOMMONCONTROLSEX)), ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    // The window keeps this raw address, so the Gallery lives on the heap and can be neither
    // copied nor moved.
    auto gallery = std::make_unique<Gallery>(instance);
    HWND made = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_GALLERY), nullptr, main_procedure,
                                   reinterpret_cast<LPARAM>(gallery.get()));
    if (!made)
        return nullptr;
    ShowWindow(made, SW_SHOW);
    return gallery;
}

Gallery::~Gallery()
{
    // Destroying the window calls main_procedure at once, which still uses this object; that works
    // because the members outlive the destructor's body. After a normal end main_ is already null
    // and this is skipped.
    if (IsWindow(main_))
        DestroyWindow(main_);
    if (accelerators_)
        DestroyAcceleratorTable(accelerators_);
}

int Gallery::run()
{
    MSG message{};
    // Stops on WM_QUIT, for which GetMessageA returns 0, and on its error result, -1.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // Accelerators come first, so their keys work whichever of the two dialogs has the focus;
        // the command goes to the main dialog either way. The null checks matter between the main
        // dialog's destruction and the arrival of WM_QUIT.
        if (main_ && TranslateAcceleratorA(main_, accelerators_, &message))
            continue;
        if (details_ && IsDialogMessageA(details_, &message))
            continue;
        if (main_ && IsDialogMessageA(main_, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return ended_with_;
}

INT_PTR CALLBACK Gallery::main_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Must precede initialise(), since messages its calls send back to the dialog find the
        // Gallery through this pointer.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        reinterpret_cast<Gallery *>(lParam)->initialise(dialog);
        return TRUE;
    }
    Gallery *gallery = gallery_of(dialog);
    if (!gallery)
        return FALSE;
    switch (message) {
    case WM_COMMAND:
        return gallery->command(LOWORD(wParam), HIWORD(wParam));
    case WM_TIMER:
        if (wParam != tick_timer)
            return FALSE;
        gallery->tick();
        return TRUE;
    case WM_DESTROY:
        KillTimer(dialog, tick_timer);
        // Keeps the loop and the destructor off a dead handle. The quit code below is not read:
        // run() returns ended_with_.
        gallery->main_ = nullptr;
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK Gallery::details_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto *gallery = reinterpret_cast<Gallery *>(lParam);
        // The name is copied once, as the dialog opens; later typing in the main dialog does not
        // change it here.
        SetDlgItemTextA(dialog, IDC_DETAIL_TEXT, text_of(GetDlgItem(gallery->main_, IDC_NAME)).c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) != IDCANCEL && LOWORD(wParam) != IDOK)
            return FALSE;
        // The dialog is modeless, so it is destroyed directly; EndDialog is for modal ones.
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        if (Gallery *gallery = gallery_of(dialog))
            gallery->details_ = nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

void Gallery::initialise(HWND dialog)
{
    // Set here because CreateDialogParamA has not returned yet, and fill_lists() already needs the
    // handle.
    main_ = dialog;
    accelerators_ = LoadAcceleratorsA(instance_, MAKEINTRESOURCEA(IDR_GALLERY));
    CheckRadioButton(dialog, IDC_RED, IDC_BLUE, IDC_RED);
    CheckRadioButton(dialog, IDC_SMALL, IDC_LARGE, IDC_SMALL);
    SetDlgItemTextA(dialog, IDC_READONLY, "Fixed text");
    SendDlgItemMessageA(dialog, IDC_LIMITED, EM_LIMITTEXT, limited_length, 0);
    SendDlgItemMessageA(dialog, IDC_ICON, STM_SETICON,
                        reinterpret_cast<WPARAM>(LoadIconA(instance_, MAKEINTRESOURCEA(IDI_GALLERY))), 0);
    // The range goes in before the position, since a position is clamped to the range in force.
    SendDlgItemMessageA(dialog, IDC_SPIN, UDM_SETRANGE32, count_lowest, count_highest);
    SendDlgItemMessageA(dialog, IDC_SPIN, UDM_SETPOS32, 0, count_start);
    SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETRANGE32, 0, progress_steps);
    fill_lists();
    SetTimer(dialog, tick_timer, tick_interval, nullptr);
}

void Gallery::fill_lists()
{
    add_items(GetDlgItem(main_, IDC_LIST), LB_ADDSTRING, list_items);
    add_items(GetDlgItem(main_, IDC_DROPLIST), CB_ADDSTRING, droplist_items);
    add_items(GetDlgItem(main_, IDC_DROPDOWN), CB_ADDSTRING, dropdown_items);
    // Selecting by message sends no CBN_SELCHANGE, so the line showing the last choice is left
    // alone at the start.
    SendDlgItemMessageA(main_, IDC_DROPLIST, CB_SETCURSEL, 0, 0);
}

// Buttons, menu items and accelerators arrive here alike, told apart by id; the notification code
// counts only for the lists. False leaves the message to the dialog's default handling.
bool Gallery::command(WORD id, WORD code)
{
    switch (id) {
    case IDOK:
    case IDCANCEL:
    case ID_FILE_EXIT:
        end(id);
        return true;
    case ID_FILE_RESET:
        reset_ticks();
        return true;
    case IDC_DETAILS:
    case ID_VIEW_DETAILS:
        open_details();
        return true;
    case ID_HELP_ABOUT:
        // The box runs a message loop of its own, which still delivers WM_TIMER, so the counter
        // goes on while it is open.
        MessageBoxA(main_, "Korvana's gallery of controls.", "About the gallery", MB_OK | MB_ICONINFORMATION);
        return true;
    case IDC_LIST:
        if (code == LBN_SELCHANGE)
            show_choice(IDC_LIST, "List");
        return true;
    case IDC_DROPLIST:
    case IDC_DROPDOWN:
        if (code == CBN_SELCHANGE)
            show_choice(id, "Combo");
        return true;
    default:
        return false;
    }
}

void Gallery::tick()
{
    ++ticks_;
    SetDlgItemInt(main_, IDC_TICKS, ticks_, FALSE);
    SendDlgItemMessageA(main_, IDC_PROGRESS, PBM_SETPOS, ticks_ % (progress_steps + 1), 0);
}

// The timer itself is not restarted, so the next tick comes when the current period runs out, not
// a full period later.
void Gallery::reset_ticks()
{
    ticks_ = 0;
    SetDlgItemInt(main_, IDC_TICKS, ticks_, FALSE);
    SendDlgItemMessageA(main_, IDC_PROGRESS, PBM_SETPOS, 0, 0);
}

void Gallery::open_details()
{
    // At most one Details dialog exists. WM_DESTROY clears the member, so the next request after
    // closing makes a new one, with the name as it then stands.
    if (details_) {
        SetActiveWindow(details_);
        return;
    }
    details_ = CreateDialogParamA(instance_, MAKEINTRESOURCEA(IDD_DETAILS), main_, details_procedure,
                                  reinterpret_cast<LPARAM>(this));
    if (details_)
        ShowWindow(details_, SW_SHOW);
}

void Gallery::show_choice(int control, const char *kind)
{
    HWND list = GetDlgItem(main_, control);
    bool combo = control != IDC_LIST;
    // List and combo boxes use different message numbers for the same question, but both answer -1
    // when nothing is selected.
    LRESULT selected = SendMessageA(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    if (selected < 0)
        return;
    char item[128] = {};
    // The text is read by index because a combo's edit may not hold the new choice yet when
    // CBN_SELCHANGE arrives. These messages take no buffer size, so items must stay under 128
    // characters. Index 2 of the drop list gives "Combo: Three".
    SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(item));
    SetDlgItemTextA(main_, IDC_CHOSEN, (std::string(kind) + ": " + item).c_str());
}

// OK keeps what the controls hold, as a dialog's OK takes its values.
void Gallery::end(int command)
{
    ended_with_ = command;
    // The controls vanish with the window, so they are read before DestroyWindow. Other commands
    // leave the report empty.
    if (command == IDOK)
        for (HWND child = GetWindow(main_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            driver::ControlState state = driver::read_control(child);
            state.focused = child == GetFocus();
            report_ += driver::describe(state) + "\n";
        }
    if (details_)
        DestroyWindow(details_);
    DestroyWindow(main_);
}

} // namespace ui::gallery
