// What a Vavudiv Evavezura drive carries beside its container: the program and its driver and
// libraries, shortcuts that mount and unmount the container, and autorun.inf.
#include "app/DlgWizVolFormat.h"
#include "app/resource.h"
#include "engine/DriverClient.h"
#include "engine/Shortcut.h"

#include <shlwapi.h>

#define LINK_ICON_INDEX 1

static const char MountArguments[] = "/loadremovable dyndtc.qvd";
// Kept as the shortcut has always carried it: the program reads either slash.
static const char UnmountArguments[] = "//unloadremovable ";
static const char *const RuntimeLibraries[] = {"MFC71.dll", "msvcr71.dll"};

static CString StringOf(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

static CString ProgramFolder()
{
    char module[MAX_PATH] = {};
    GetModuleFileNameA(NULL, module, sizeof module);
    CString folder(module);
    // The trailing backslash is kept, so file names can be appended directly. A path without any
    // backslash would give an empty folder.
    return folder.Left(folder.ReverseFind('\\') + 1);
}

#define COPY_CHUNK_BYTES 65536

static void CopyFileBytes(HANDLE from, HANDLE to)
{
    char chunk[COPY_CHUNK_BYTES];
    DWORD got = 0, written = 0;
    // The loop ends at end of file, where ReadFile succeeds with 0 bytes, and also at the first
    // failed read or short write. The caller is not told which it was.
    while (ReadFile(from, chunk, sizeof chunk, &got, NULL) && got > 0)
        if (!WriteFile(to, chunk, got, &written, NULL) || written != got)
            return;
}

// A file already on the drive is left as it is.
static void CopyIfMissing(const CString &from, const CString &to)
{
    if (PathFileExistsA(to))
        return;
    // Shared reading is enough to open the program's own file while it is running.
    HANDLE source = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (source == INVALID_HANDLE_VALUE)
        return;
    // CREATE_NEW repeats the test above at the moment of creation: a file that appeared in between
    // makes the call fail and is not overwritten.
    HANDLE target = CreateFileA(to, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (target != INVALID_HANDLE_VALUE) {
        CopyFileBytes(source, target);
        CloseHandle(target);
    }
    CloseHandle(source);
}

static void CreateDriveLink(const CString &root, LPCSTR arguments, UINT name, UINT description)
{
    CShortcut link;
    link.SetArguments(arguments);
    // The shortcut points to the program's copy on the drive itself, not to the installed one, so
    // it works wherever the drive is plugged in under the same letter.
    link.CreateLink(root + StringOf(IDS_PROGRAM_FILE), StringOf(name), root, StringOf(description), "",
                    LINK_ICON_INDEX);
}

// As a text file: every line ends in CR LF but the last, which has no line end.
static void WriteAutorun(const CString &root)
{
    // Unlike the copied files, autorun.inf is replaced if it already exists.
    HANDLE file = CreateFileA(root + "autorun.inf", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    CString action;
    // Format takes its arguments untyped, so the CString is cast to a plain string pointer; the
    // temporary lives until the call ends.
    action.Format("action=%s", static_cast<LPCSTR>(StringOf(IDS_LINK_MOUNT_DESCRIPTION)));
    // These commands name Korvana.exe literally, while the copy on the drive takes its name from
    // IDS_PROGRAM_FILE. The two must agree, or autorun would start nothing.
    const CString lines[] = {"[autorun]",
                             "open=Korvana.exe /loadremovable dyndtc.qvd",
                             "shell=mount",
                             action,
                             " shell\\mount\\command=Korvana.exe /loadremovable dyndtc.qvd",
                             "shell\\mount=Korvana Mount",
                             "shell\\unmount\\command=Korvana.exe /unloadremovable ",
                             "shell\\unmount=Korvana Unmount"};
    CString text;
    for (const CString &line : lines) {
        // The line break goes in front of each line except the first, which leaves none after the
        // last.
        if (!text.IsEmpty())
            text += "\r\n";
        text += line;
    }
    DWORD written = 0;
    // GetLength leaves out the terminator, so no zero byte reaches the file.
    WriteFile(file, static_cast<LPCSTR>(text), static_cast<DWORD>(text.GetLength()), &written, NULL);
    CloseHandle(file);
}

// Prepares the drive in a fixed order: program, shortcuts, driver, libraries, file attributes,
// autorun.inf. The steps report no failure, and a file that cannot be copied does not stop the
// ones after it.
void PrepareRemovableDrive(const CString &root, CDriverClient &client)
{
    char module[MAX_PATH] = {};
    GetModuleFileNameA(NULL, module, sizeof module);
    // The running executable is copied under the name from IDS_PROGRAM_FILE, whatever it is called
    // now, because the shortcuts look for that name.
    CopyIfMissing(module, root + StringOf(IDS_PROGRAM_FILE));
    CreateDriveLink(root, MountArguments, IDS_LINK_MOUNT, IDS_LINK_MOUNT_DESCRIPTION);
    CreateDriveLink(root, UnmountArguments, IDS_LINK_UNMOUNT, IDS_LINK_UNMOUNT_DESCRIPTION);
    CString folder = ProgramFolder();
    CopyIfMissing(folder + StringOf(IDS_DRIVER_FILE), root + StringOf(IDS_DRIVER_FILE));
    for (LPCSTR library : RuntimeLibraries)
        CopyIfMissing(folder + library, root + library);
    // This follows the copies, so the files it is to change are already on the drive.
    client.SetDeviceFilesAttributes(root, 1, TRUE);
    WriteAutorun(root);
}
