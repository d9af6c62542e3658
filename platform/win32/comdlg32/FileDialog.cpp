// GetOpenFileNameA and GetSaveFileNameA: one dialog of ours from comdlg32's template, run by the
// dialog manager's own modal loop. It shows a folder of the machine (its subfolders in brackets,
// then the files the chosen type takes), the folders above it and the drives, and takes a name
// typed or picked; what the flags ask of the name is checked before the dialog ends.
#include "win32/comdlg32/ComdlgModule.h"
#include "win32/comdlg32/CommonDialogIds.h"
#include "win32/comdlg32/FileNameFilters.h"
#include "win32/shell32/DriveNames.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

using namespace win32::comdlg;

namespace {

// GetLogicalDrives gives one bit for each letter, with A in bit 0.
constexpr int drive_letters = 26;

// The name is kept without the brackets the list puts round a folder, so it can be joined to a
// path as it stands.
struct Entry {
    std::string name;
    bool folder = false;
};

// One dialog's working state. It lives on the stack of run_file_dialog for as long as the modal
// loop runs, and the window holds a pointer to it. The indexes the list and the look-in box report
// are used directly on entries and look_in, so each vector must be filled in step with its
// control.
struct FileDialog {
    OPENFILENAMEA *request = nullptr;
    bool save = false;
    std::vector<FileFilter> filters;
    std::vector<std::string> typed_patterns; // a pattern typed as the name, in place of the type's
    std::string folder;
    std::vector<Entry> entries;       // as the list shows them
    std::vector<std::string> look_in; // as the look-in box shows them
    DWORD error = 0;
};

// The folder must not be empty. A root such as "C:\" already ends in a backslash and gets no
// second one.
std::string joined(const std::string &folder, const std::string &name)
{
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

// "C:\a\b" gives "C:\a". For "C:\a" the last backslash is at 2, so it is kept and the result is
// "C:\" rather than "C:", which would mean the drive's current folder. "C:\" gives itself, so
// going up from a root stays there.
std::string parent_of(const std::string &path)
{
    std::size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos || path.size() <= 3)
        return path;
    return slash == 2 ? path.substr(0, 3) : path.substr(0, slash);
}

std::string leaf_of(const std::string &path)
{
    // Without a backslash, npos + 1 wraps to 0 and the whole text is the leaf.
    return path.substr(path.find_last_of('\\') + 1);
}

bool is_folder(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would make a missing
    // path look like a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string full_path(const std::string &path)
{
    char full[MAX_PATH] = {};
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // For a result that does not fit, the call returns the size needed, so a length at or past the
    // buffer's size counts as failure. The path then comes back unchanged.
    return length == 0 || length >= sizeof full ? path : std::string(full);
}

// Spaces at both ends are dropped, so a box holding nothing but spaces reads as empty.
std::string item_text(HWND dialog, int id)
{
    char text[MAX_PATH] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    std::string value = text;
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    while (!value.empty() && value.front() == ' ')
        value.erase(0, 1);
    return value;
}

LRESULT send_item(HWND dialog, int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0)
{
    return SendDlgItemMessageA(dialog, id, message, wparam, lparam);
}

// A typed pattern wins over the chosen type. The result refers into the state or to a static list,
// so it must not be kept across a change of typed_patterns or filters.
const std::vector<std::string> &current_patterns(const FileDialog &state, HWND dialog)
{
    static const std::vector<std::string> everything{"*.*"};
    if (!state.typed_patterns.empty())
        return state.typed_patterns;
    auto chosen = static_cast<std::size_t>(send_item(dialog, IDC_FILE_TYPE, CB_GETCURSEL));
    // With no selection CB_GETCURSEL gives -1, which becomes a huge unsigned number, fails the
    // range test and leads to "*.*".
    return chosen < state.filters.size() ? state.filters[chosen].patterns : everything;
}

// Reads the current folder afresh and replaces both entries and the list's contents. Patterns
// narrow only the files; subfolders stay visible so the user can go on into them. A folder that
// cannot be searched gives an empty list.
void list_folder(FileDialog &state, HWND dialog)
{
    std::vector<Entry> folders, files;
    const std::vector<std::string> &patterns = current_patterns(state, dialog);
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(joined(state.folder, "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == ".." || (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
                continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                folders.push_back({name, true});
            else if (matches_any(name, patterns))
                files.push_back({name, false});
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    auto by_name = [](const Entry &a, const Entry &b) {
        return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), [](char x, char y) {
            // tolower takes values of unsigned char; a plain char above 127 may be negative, hence
            // the casts.
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    };
    std::sort(folders.begin(), folders.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    // Folders come first, each group sorted by itself, and the list is then filled in this same
    // order so that its indexes fit entries.
    state.entries = folders;
    state.entries.insert(state.entries.end(), files.begin(), files.end());
    send_item(dialog, IDC_FILES, LB_RESETCONTENT);
    for (const Entry &entry : state.entries) {
        std::string shown = entry.folder ? "[" + entry.name + "]" : entry.name;
        send_item(dialog, IDC_FILES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
}

// The drives, with the folders from the current folder's drive down to it under their drive.
void fill_look_in(FileDialog &state, HWND dialog)
{
    state.look_in.clear();
    send_item(dialog, IDC_LOOK_IN, CB_RESETCONTENT);
    DWORD drives = GetLogicalDrives();
    int selected = 0;
    for (int i = 0; i < drive_letters; ++i) {
        if (!(drives & (1u << i)))
            continue;
        char letter = static_cast<char>('A' + i);
        std::string root = win32::shell::drive_root(letter);
        state.look_in.push_back(root);
        send_item(dialog, IDC_LOOK_IN, CB_ADDSTRING, 0,
                  reinterpret_cast<LPARAM>(win32::shell::drive_display_name(letter).c_str()));
        // Only the drive that holds the current folder gets folders beneath it.
        if (state.folder.size() < 3 || std::toupper(static_cast<unsigned char>(state.folder[0])) != letter)
            continue;
        std::string indent = "  ";
        // The search starts at 3, past the root's backslash. For "C:\a\bc" the first part ends at
        // 4 and gives "C:\a", shown as "a"; the next search finds nothing, so the part is the
        // whole path, shown as "bc" two spaces further in.
        for (std::size_t slash = state.folder.find('\\', 3); state.folder.size() > 3; slash = state.folder.find('\\', slash + 1)) {
            std::string part = state.folder.substr(0, slash);
            state.look_in.push_back(part);
            std::string shown = indent + leaf_of(part);
            send_item(dialog, IDC_LOOK_IN, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
            indent += "  ";
            // Must leave here: npos + 1 would wrap to 0 and start the search again from the front.
            if (slash == std::string::npos)
                break;
        }
        // Taken before later drives are added, so it is the current folder's own row, or its
        // drive's row when the folder is a root.
        selected = static_cast<int>(state.look_in.size()) - 1;
    }
    send_item(dialog, IDC_LOOK_IN, CB_SETCURSEL, static_cast<WPARAM>(selected));
}

void go_to(FileDialog &state, HWND dialog, const std::string &folder)
{
    // The copy has to come first. The argument may be an element of look_in, which fill_look_in
    // clears.
    state.folder = folder;
    fill_look_in(state, dialog);
    list_folder(state, dialog);
}

int warn(const FileDialog &state, HWND dialog, const std::string &text, UINT style)
{
    char title[MAX_PATH] = {};
    GetWindowTextA(dialog, title, sizeof title);
    return MessageBoxA(dialog, text.c_str(), title, style);
}

// The chosen path into the caller's buffers; a buffer too small ends the dialog with the size
// it needs in its first two bytes, as Windows reports it.
void finish(FileDialog &state, HWND dialog, const std::string &path)
{
    OPENFILENAMEA &request = *state.request;
    // The terminating null counts too: "C:\a.txt" has 8 characters and needs an nMaxFile of at
    // least 9.
    if (path.size() + 1 > request.nMaxFile) {
        if (request.lpstrFile != nullptr && request.nMaxFile >= sizeof(WORD)) {
            auto needed = static_cast<WORD>(path.size() + 1);
            std::memcpy(request.lpstrFile, &needed, sizeof needed);
        }
        state.error = FNERR_BUFFERTOOSMALL;
        EndDialog(dialog, IDABORT);
        return;
    }
    std::memcpy(request.lpstrFile, path.c_str(), path.size() + 1);
    // For "C:\docs\a.txt" the name starts at 8, the dot is at 9 and the extension offset is 10. In
    // "C:\a.b\file" the last dot lies before the name at 7, so it belongs to a folder and the
    // extension offset is the path's length, 11.
    std::size_t name_at = path.find_last_of('\\') + 1;
    std::size_t dot = path.find_last_of('.');
    request.nFileOffset = static_cast<WORD>(name_at);
    request.nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= name_at ? dot + 1 : path.size());
    if (request.lpstrFileTitle != nullptr && request.nMaxFileTitle > 0) {
        // A title too long for its buffer is cut short and still terminated; unlike the full path,
        // it does not fail the call.
        std::size_t length = std::min<std::size_t>(path.size() - name_at, request.nMaxFileTitle - 1);
        std::memcpy(request.lpstrFileTitle, path.c_str() + name_at, length);
        request.lpstrFileTitle[length] = '\0';
    }
    // With the check box hidden the user had no say, so the caller's OFN_READONLY bit is left as
    // it was.
    if (!(request.Flags & OFN_HIDEREADONLY)) {
        bool read_only = IsDlgButtonChecked(dialog, IDC_READ_ONLY) == BST_CHECKED;
        request.Flags = read_only ? (request.Flags | OFN_READONLY) : (request.Flags & ~DWORD{OFN_READONLY});
    }
    // The box counts from 0 and the caller from 1, so position 1 is reported as 2. Without filters
    // the caller's value stays.
    if (!state.filters.empty())
        request.nFilterIndex = static_cast<DWORD>(send_item(dialog, IDC_FILE_TYPE, CB_GETCURSEL)) + 1;
    EndDialog(dialog, IDOK);
}

// True means the dialog stays open, the user having been told why or having declined to replace a
// file. The folder is checked before the file, so a wrong folder is reported as such and not as a
// missing file.
bool refused(const FileDialog &state, HWND dialog, const std::string &path)
{
    DWORD flags = state.request->Flags;
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !is_folder(parent_of(path))) {
        warn(state, dialog, path + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
        return true;
    }
    if (!state.save && (flags & OFN_FILEMUSTEXIST) && !exists(path)) {
        warn(state, dialog, leaf_of(path) + "\nFile not found.\nCheck the file name and try again.",
             MB_OK | MB_ICONWARNING);
        return true;
    }
    if (state.save && (flags & OFN_OVERWRITEPROMPT) && exists(path))
        return warn(state, dialog, leaf_of(path) + " already exists.\nDo you want to replace it?",
                    MB_YESNO | MB_ICONWARNING) != IDYES;
    return false;
}

// Handles OK and a double-clicked file alike. The text may be a pattern, a folder or a file name,
// tried in that order, and only the last can end the dialog.
void take_name(FileDialog &state, HWND dialog)
{
    std::string text = item_text(dialog, IDC_FILE_NAME);
    if (text.empty())
        return;
    if (has_wildcard(text)) {
        // The pattern stays in force while the user moves between folders, until a type is picked
        // from the box.
        state.typed_patterns = patterns_of(text);
        list_folder(state, dialog);
        return;
    }
    bool absolute = text.size() >= 2 && text[1] == ':';
    // Resolving the path also deals with dots: ".." typed in "C:\a\b" becomes "C:\a", which is a
    // folder and is then opened.
    std::string path = full_path(absolute ? text : joined(state.folder, text));
    if (is_folder(path)) {
        SetDlgItemTextA(dialog, IDC_FILE_NAME, "");
        go_to(state, dialog, path);
        return;
    }
    const char *default_extension = state.request->lpstrDefExt;
    // Added before the checks, so the overwrite question is about the file that will really be
    // named: "report" with "txt" asks about "report.txt". A name that already has a dot is kept.
    if (state.save && default_extension != nullptr && *default_extension != '\0' &&
        leaf_of(path).find('.') == std::string::npos)
        path += std::string(".") + default_extension;
    if (!refused(state, dialog, path))
        finish(state, dialog, path);
}

// A single click on a file only copies its name to the box, and on a folder does nothing. With
// chosen set, a folder is opened and a file goes through take_name, so it meets the same checks as
// a typed name.
void picked(FileDialog &state, HWND dialog, bool chosen)
{
    auto index = static_cast<std::size_t>(send_item(dialog, IDC_FILES, LB_GETCURSEL));
    // LB_ERR, given when nothing is selected, turns into a huge index and is caught here too.
    if (index >= state.entries.size())
        return;
    const Entry &entry = state.entries[index];
    if (entry.folder) {
        if (chosen)
            go_to(state, dialog, joined(state.folder, entry.name));
        return;
    }
    SetDlgItemTextA(dialog, IDC_FILE_NAME, entry.name.c_str());
    if (chosen)
        take_name(state, dialog);
}

// Tries the caller's folder, then the folder of the suggested file if that has a backslash, then
// the process's current directory. The first two are used only if they exist.
std::string initial_folder(const OPENFILENAMEA &request)
{
    if (request.lpstrInitialDir != nullptr && is_folder(full_path(request.lpstrInitialDir)))
        return full_path(request.lpstrInitialDir);
    std::string file = request.lpstrFile ? request.lpstrFile : "";
    if (file.find('\\') != std::string::npos && is_folder(parent_of(full_path(file))))
        return parent_of(full_path(file));
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    return current;
}

void initialise(FileDialog &state, HWND dialog)
{
    OPENFILENAMEA &request = *state.request;
    SetWindowTextA(dialog, request.lpstrTitle ? request.lpstrTitle : (state.save ? "Save As" : "Open"));
    SetDlgItemTextA(dialog, IDOK, state.save ? "&Save" : "&Open");
    if (state.save)
        SetDlgItemTextA(dialog, IDC_FILE_TYPE_LABEL, "Save as &type:");
    for (const FileFilter &filter : state.filters)
        send_item(dialog, IDC_FILE_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.description.c_str()));
    // The caller counts types from 1 and 0 means no choice. With three filters, 2 selects position
    // 1, while 0 or 5 selects position 0.
    DWORD index = request.nFilterIndex == 0 ? 1 : request.nFilterIndex;
    send_item(dialog, IDC_FILE_TYPE, CB_SETCURSEL, index <= state.filters.size() ? index - 1 : 0);
    if (request.Flags & OFN_HIDEREADONLY)
        ShowWindow(GetDlgItem(dialog, IDC_READ_ONLY), SW_HIDE);
    else
        CheckDlgButton(dialog, IDC_READ_ONLY, (request.Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
    std::string file = request.lpstrFile ? request.lpstrFile : "";
    SetDlgItemTextA(dialog, IDC_FILE_NAME, leaf_of(file).c_str());
    // Comes after the type has been selected, because listing the folder reads that selection to
    // choose its patterns.
    go_to(state, dialog, initial_folder(request));
}

void command(FileDialog &state, HWND dialog, int id, int code)
{
    switch (id) {
    case IDOK:
        take_name(state, dialog);
        break;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        break;
    case IDC_UP:
        go_to(state, dialog, parent_of(state.folder));
        break;
    case IDC_FILES:
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK)
            picked(state, dialog, code == LBN_DBLCLK);
        break;
    case IDC_LOOK_IN:
        if (code == CBN_SELCHANGE) {
            auto index = static_cast<std::size_t>(send_item(dialog, IDC_LOOK_IN, CB_GETCURSEL));
            if (index < state.look_in.size())
                go_to(state, dialog, state.look_in[index]);
        }
        break;
    case IDC_FILE_TYPE:
        if (code == CBN_SELCHANGE) {
            // Picking a type ends a typed pattern, which would otherwise go on hiding the new
            // choice.
            state.typed_patterns.clear();
            list_folder(state, dialog);
        }
        break;
    default:
        break;
    }
}

// The state arrives with WM_INITDIALOG and is stored in the window for later messages. Some
// messages come before that one and find a null pointer, so they are left to the dialog manager.
INT_PTR CALLBACK file_dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_INITDIALOG) {
        // Stored before the controls are filled, since setting their text can already send
        // WM_COMMAND back to this procedure.
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        initialise(*reinterpret_cast<FileDialog *>(lparam), dialog);
        return TRUE;
    }
    auto *state = reinterpret_cast<FileDialog *>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (state == nullptr || message != WM_COMMAND)
        return FALSE;
    command(*state, dialog, LOWORD(wparam), HIWORD(wparam));
    return TRUE;
}

// Clears the thread's extended error, checks the request and runs the dialog. Cancelling returns
// FALSE with the error still 0, which is how a caller tells it from a failure.
BOOL run_file_dialog(LPOPENFILENAMEA request, bool save)
{
    set_extended_error(0);
    // The older, shorter structure is accepted as well, so code here must not touch the fields
    // that follow it in the newer one.
    if (request == nullptr ||
        (request->lStructSize != sizeof(OPENFILENAMEA) && request->lStructSize != OPENFILENAME_SIZE_VERSION_400A)) {
        set_extended_error(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (request->lpstrFile == nullptr) {
        set_extended_error(CDERR_INITIALIZATION);
        return FALSE;
    }
    FileDialog state;
    state.request = request;
    state.save = save;
    state.filters = filters_of(request->lpstrFilter);
    INT_PTR result = DialogBoxParamA(comdlg_module(), MAKEINTRESOURCEA(IDD_OPEN_FILE), request->hwndOwner,
                                     file_dialog_procedure, reinterpret_cast<LPARAM>(&state));
    // -1 means the dialog could not be made. A path too long for the buffer ends it with IDABORT
    // instead, and finish has already set the error for that.
    if (result == -1)
        state.error = CDERR_DIALOGFAILURE;
    set_extended_error(state.error);
    return result == IDOK;
}

} // namespace

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn)
{
    return run_file_dialog(lpofn, false);
}

BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn)
{
    return run_file_dialog(lpofn, true);
}
