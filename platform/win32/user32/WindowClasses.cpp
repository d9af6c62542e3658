// Window classes of the process. A class is found by its name alone, whatever module asks:
// the programs register each name once, and a dialog of a resource module makes windows of
// the program's classes.
#include "win32/user32/WindowModel.h"

#include <windows.h>

#include <algorithm>
#include <string>

using namespace win32::ui;

namespace {

// The most that cbClsExtra and cbWndExtra may each ask for: 40 is accepted, 41 is refused.
constexpr int most_extra_bytes = 40;

// A name pointer no greater than 0xFFFF carries an integer atom instead of an address, so it must
// not be read as a string. Null passes this test too.
bool is_atom_name(LPCSTR name)
{
    return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF;
}

// Both registration calls end here. The record is filled before the lock is taken, since no other
// thread can see it until the model has it. The result is the class's atom, or 0 with the last
// error set.
ATOM register_class(const WNDCLASSEXA &description)
{
    // Every field is checked before the record exists. A negative cbWndExtra must not get through:
    // CreateWindowExA turns the count into a size_t to size the window's extra bytes, where -1
    // would become an enormous length.
    if (description.lpszClassName == nullptr || is_atom_name(description.lpszClassName) ||
        description.lpfnWndProc == nullptr || description.cbClsExtra < 0 || description.cbWndExtra < 0 ||
        description.cbClsExtra > most_extra_bytes || description.cbWndExtra > most_extra_bytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto window_class = std::make_shared<WindowClass>();
    window_class->name = description.lpszClassName;
    window_class->style = description.style;
    window_class->procedure = description.lpfnWndProc;
    window_class->class_extra = description.cbClsExtra;
    window_class->window_extra = description.cbWndExtra;
    window_class->instance = description.hInstance;
    window_class->icon = description.hIcon;
    window_class->small_icon = description.hIconSm;
    window_class->cursor = description.hCursor;
    window_class->background = description.hbrBackground;
    // CreateWindowExA loads this menu for a top-level window made without one of its own, from the
    // module given for that window and not from the class's instance.
    window_class->menu_name = description.lpszMenuName;
    auto guard = lock_model();
    DWORD error = WindowModel::instance().register_class(window_class);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    return window_class->atom;
}

// The reverse of the copying in register_class, called under the model lock. It leaves cbSize as
// it was, and lpszClassName points into the record's own string, which lasts no longer than the
// record; GetClassInfoExA therefore replaces that pointer before it returns.
void describe(const WindowClass &window_class, WNDCLASSEXA &description)
{
    description.style = window_class.style;
    description.lpfnWndProc = window_class.procedure;
    description.cbClsExtra = window_class.class_extra;
    description.cbWndExtra = window_class.window_extra;
    description.hInstance = window_class.instance;
    description.hIcon = window_class.icon;
    description.hIconSm = window_class.small_icon;
    description.hCursor = window_class.cursor;
    description.hbrBackground = window_class.background;
    description.lpszMenuName = window_class.menu_name;
    description.lpszClassName = window_class.name.c_str();
}

} // namespace

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA *lpWndClass)
{
    // The size tells whether the caller filled this very structure, so it is compared before
    // another field is used.
    if (lpWndClass == nullptr || lpWndClass->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return register_class(*lpWndClass);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA *lpWndClass)
{
    if (lpWndClass == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The values are matched by position, so their order must stay that of WNDCLASSEXA. WNDCLASSA
    // has neither a size nor a small icon: the first is supplied here and the last is null.
    WNDCLASSEXA description{sizeof(WNDCLASSEXA), lpWndClass->style, lpWndClass->lpfnWndProc,
                            lpWndClass->cbClsExtra, lpWndClass->cbWndExtra, lpWndClass->hInstance,
                            lpWndClass->hIcon, lpWndClass->hCursor, lpWndClass->hbrBackground,
                            lpWndClass->lpszMenuName, lpWndClass->lpszClassName, nullptr};
    return register_class(description);
}

// The instance is ignored, as the lookup goes by name alone. An atom is refused before the model
// is asked, as if no such class existed.
BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE)
{
    if (lpClassName == nullptr || is_atom_name(lpClassName)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    auto guard = lock_model();
    DWORD error = WindowModel::instance().unregister_class(lpClassName);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

// The class name the caller passed stays what lpszClassName points to, as Windows leaves it.
BOOL WINAPI GetClassInfoExA(HINSTANCE, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx)
{
    if (lpszClass == nullptr || is_atom_name(lpszClass) || lpwcx == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Held until the fields are copied out, so the answer describes the class at one moment.
    auto guard = lock_model();
    auto window_class = WindowModel::instance().find_class(lpszClass);
    if (!window_class) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    describe(*window_class, *lpwcx);
    lpwcx->lpszClassName = lpszClass;
    return TRUE;
}

// Asks GetClassInfoExA and drops the size and the small icon, which WNDCLASSA lacks. The name
// pointer it passes on is the caller's own, so nothing in the answer refers to the local
// description.
BOOL WINAPI GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass)
{
    if (lpWndClass == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WNDCLASSEXA description{};
    description.cbSize = sizeof(description);
    // On failure the last error is the one GetClassInfoExA set, and the caller's structure is left
    // untouched.
    if (!GetClassInfoExA(hInstance, lpClassName, &description))
        return FALSE;
    *lpWndClass = {description.style, description.lpfnWndProc, description.cbClsExtra, description.cbWndExtra,
                   description.hInstance, description.hIcon, description.hCursor, description.hbrBackground,
                   description.lpszMenuName, description.lpszClassName};
    return TRUE;
}

// The name of the window's class as it was registered; a name longer than the room is cut.
int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    // Kept to the end, because the name below is a reference into the shared class record and not
    // a copy.
    auto guard = lock_model();
    auto window = window_or_fail(hWnd);
    if (!window)
        return 0;
    if (lpClassName == nullptr || nMaxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string &name = window->window_class->name;
    // One place is kept for the terminator: "Button" with room for 4 gives "But" and the answer 3,
    // and room for 1 gives an empty string and 0. The check for a positive nMaxCount keeps the
    // subtraction from wrapping round.
    std::size_t length = std::min<std::size_t>(name.size(), static_cast<std::size_t>(nMaxCount) - 1);
    name.copy(lpClassName, length);
    // std::string::copy writes no terminator of its own.
    lpClassName[length] = '\0';
    return static_cast<int>(length);
}
