// ShellExecute: a program of the machine starts as a process of its own; a document or a
// folder on a folder drive goes to the Linux desktop's opener (machine.conf names it), given
// the one Linux path as its argument, with no shell between, and only when the path lies
// inside the drive's folder.
#include "host/common/MachineConfig.h"
#include "host/common/WindowsPath.h"
#include "win32/ProcessEnvironment.h"
#include "win32/kernel32/Modules.h"
#include "win32/kernel32/ProgramStart.h"

#include <windows.h>

#include <spawn.h>

#include <array>
#include <string>

// Passed to posix_spawnp below, so the opener runs with this process's own environment.
extern char **environ;

using namespace win32;

namespace {

// A file with one of these endings starts as a process; a document with another ending goes to the
// desktop's opener.
constexpr std::array<std::string_view, 2> program_extensions{".exe", ".com"};

// ShellExecuteExA turns null strings into empty ones when it fills this, so an empty field means
// "not given" throughout.
struct ExecuteRequest {
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    bool keep_process = false;
};

// The size test must come first: with a text shorter than the ending, the subtraction would wrap
// around and substr would throw. For "C:\a.EXE" and ".exe" it compares from position 8 - 4 = 4,
// which is ".EXE", and matches.
bool ends_with_without_case(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && same_name_without_case(text.substr(text.size() - end.size()), end);
}

bool is_program(const std::string &path)
{
    for (std::string_view extension : program_extensions)
        if (ends_with_without_case(path, extension))
            return true;
    return false;
}

// An empty verb is the default action and counts as "open". Another verb, such as "print", makes
// execute fail with ERROR_NO_ASSOCIATION.
bool is_known_verb(const std::string &verb)
{
    return verb.empty() || same_name_without_case(verb, "open") || same_name_without_case(verb, "explore");
}

// The file's full path, a relative one taken in the given folder or the current one.
Result<std::string> full_path_of(const ExecuteRequest &request)
{
    std::string path = request.file;
    // A colon in second place is enough here, so "C:notes.txt" also skips the given directory and
    // is resolved by GetFullPathNameA.
    bool absolute = path.size() >= 2 && path[1] == ':';
    if (!absolute && !request.directory.empty())
        path = request.directory + (request.directory.back() == '\\' ? "" : "\\") + path;
    char full[MAX_PATH] = {};
    // When the buffer is too small, GetFullPathNameA returns the size it needs, so a length of
    // MAX_PATH or more means that nothing usable was written. Zero is a plain failure; both are
    // reported as a path not found.
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full)
        return platform::fail(DWORD{ERROR_PATH_NOT_FOUND});
    return std::string(full);
}

Result<HANDLE> start_program(const ExecuteRequest &request, const std::string &module)
{
    auto started = start_machine_program({module, request.parameters, request.directory});
    if (!started)
        return platform::fail(started.error());
    // A caller that did not ask for the process gets a null handle, which is still a success: the
    // result's error alone tells a failure.
    if (!request.keep_process) {
        forget_process(started.value());
        return HANDLE{nullptr};
    }
    return process_handle_of(started.value());
}

Result<HANDLE> open_with_desktop(const std::string &path)
{
    host::MachineLayout layout{program_machine()};
    auto config = host::load_machine_config(layout.config());
    // The mapped path is only tested here, to tell a file with no Linux path (no association) from
    // one that maps outside its drive's folder (access denied). The path handed to the opener is
    // the one from the second call.
    if (!config || !host::linux_path_of(layout, config.value(), path))
        return platform::fail(DWORD{ERROR_NO_ASSOCIATION});
    auto inside = host::linux_path_inside_drive(layout, config.value(), path);
    if (!inside)
        return platform::fail(DWORD{ERROR_ACCESS_DENIED});
    // argv needs writable char pointers, so the opener and the path are copied into locals that
    // live until the spawn has returned. The null entry ends the list.
    std::string opener = config.value().document_opener;
    std::string linux_path = inside->string();
    std::array<char *, 3> argv{opener.data(), linux_path.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns an error number, not -1, so any value other than 0 is a failure. A path
    // with spaces stays one argument.
    if (::posix_spawnp(&child, opener.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return platform::fail(DWORD{ERROR_NO_ASSOCIATION});
    // Documents and folders give no process handle, even when the request asked to keep one.
    forget_process(child);
    return HANDLE{nullptr};
}

Result<HANDLE> execute(const ExecuteRequest &request)
{
    if (!is_known_verb(request.verb))
        return platform::fail(DWORD{ERROR_NO_ASSOCIATION});
    if (request.file.empty())
        return platform::fail(DWORD{ERROR_FILE_NOT_FOUND});
    auto path = full_path_of(request);
    if (!path)
        return platform::fail(path.error());
    // One query serves as both the existence test and the folder test. GetLastError has to be read
    // before another call can change it.
    DWORD attributes = GetFileAttributesA(path.value().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return platform::fail(GetLastError() == ERROR_PATH_NOT_FOUND ? DWORD{ERROR_PATH_NOT_FOUND}
                                                                     : DWORD{ERROR_FILE_NOT_FOUND});
    bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    if (same_name_without_case(request.verb, "explore") && !folder)
        return platform::fail(DWORD{ERROR_NO_ASSOCIATION});
    // The folder test comes first, so a folder named "tools.exe" is opened on the desktop and not
    // started.
    if (!folder && is_program(path.value()))
        return start_program(request, path.value());
    return open_with_desktop(path.value());
}

// ShellExecute's own numbers for the errors; a bad program is the older ERROR_BAD_FORMAT.
INT_PTR shell_error_of(DWORD error)
{
    // Callers of ShellExecute take values up to 32 as errors, so Win32 codes can't pass through as
    // they are: ERROR_BAD_EXE_FORMAT is 193 and would read as a success, while ERROR_BAD_FORMAT is
    // 11.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
        return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
        return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
        return SE_ERR_OOM;
    case ERROR_BAD_EXE_FORMAT:
        return ERROR_BAD_FORMAT;
    default:
        return SE_ERR_NOASSOC;
    }
}

std::string text_or_empty(LPCSTR text)
{
    return text ? text : "";
}

// Above 32 for a start that succeeded, as Windows gives it.
constexpr INT_PTR started_result = 42;

} // namespace

BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA *pExecInfo)
{
    if (pExecInfo == nullptr || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ExecuteRequest request{text_or_empty(pExecInfo->lpVerb), text_or_empty(pExecInfo->lpFile),
                           text_or_empty(pExecInfo->lpParameters), text_or_empty(pExecInfo->lpDirectory),
                           (pExecInfo->fMask & SEE_MASK_NOCLOSEPROCESS) != 0};
    // Cleared before the work starts, so a failed call leaves no stale handle in the caller's
    // structure.
    pExecInfo->hProcess = nullptr;
    auto result = execute(request);
    if (!result) {
        // The failure is told twice: hInstApp holds the shell's small number, the last error the
        // full Win32 code.
        pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(shell_error_of(result.error()));
        SetLastError(result.error());
        return FALSE;
    }
    pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(started_result);
    pExecInfo->hProcess = result.value();
    return TRUE;
}

HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                               INT nShowCmd)
{
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd;
    info.lpVerb = lpOperation;
    info.lpFile = lpFile;
    info.lpParameters = lpParameters;
    info.lpDirectory = lpDirectory;
    info.nShow = nShowCmd;
    // The BOOL can be ignored: cbSize is right, so the early return is not taken and hInstApp is
    // set on success and failure alike. fMask stays zero, so no process handle is left for anyone
    // to close.
    ShellExecuteExA(&info);
    return info.hInstApp;
}
