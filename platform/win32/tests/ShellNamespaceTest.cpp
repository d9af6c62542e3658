// The shell's namespace on a machine with several kinds of drive: the drives folder's names and
// attributes, the folders of the file system below it, the special folders and the id lists.
#include "ShellNamespace.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Shell = OnAMachineWithDrives;

// Owns one reference to a shell folder and gives it back when the scope ends, so an ASSERT that
// leaves a test early still releases it. Pass it by reference: a copy would release the same
// reference a second time.
struct FolderHolder {
    IShellFolder *folder = nullptr;
    ~FolderHolder()
    {
        if (folder)
            folder->Release();
    }
};

// Frees an id list at the end of the scope. The list may still be null, as after a name that was
// not found, because ILFree accepts null.
struct IdList {
    LPITEMIDLIST list = nullptr;
    ~IdList() { ILFree(list); }
};

// Special folder locations are absolute id lists, which start at the desktop, so the desktop
// folder does the binding. The ASSERT macros need a function returning void, hence the out
// parameter. A failure here returns from this function alone, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE. The holder passed in must be empty, since its pointer is overwritten
// without a release.
void bind_special_folder(int csidl, FolderHolder &out)
{
    FolderHolder desktop;
    ASSERT_EQ(SHGetDesktopFolder(&desktop.folder), S_OK);
    IdList location;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, csidl, &location.list), S_OK);
    ASSERT_EQ(desktop.folder->BindToObject(location.list, nullptr, IID_IShellFolder,
                                           reinterpret_cast<void **>(&out.folder)),
              S_OK);
}

std::string name_of(IShellFolder *folder, LPCITEMIDLIST item, SHGDNF flags)
{
    STRRET name{};
    // A refused name becomes a text that no expected name equals, so the caller's comparison fails
    // and shows the reason.
    if (folder->GetDisplayNameOf(item, flags, &name) != S_OK)
        return "<failed>";
    char text[MAX_PATH] = {};
    // A STRRET can carry its string in several forms, one of them allocated. StrRetToBufA handles
    // each form, frees an allocated string and needs the item for the form that is an offset into
    // it.
    EXPECT_EQ(StrRetToBufA(&name, item, text, sizeof text), S_OK);
    return text;
}

struct Listed {
    std::string in_folder;
    std::string for_parsing;
    SFGAOF attributes = 0;
};

// Walks the folder's enumerator one item at a time and copies what the tests compare into plain
// values, in the order the folder gives them. Nothing in the result points into the shell's
// memory, so it may outlive the folder.
std::vector<Listed> list(IShellFolder *folder, SHCONTF flags)
{
    std::vector<Listed> items;
    IEnumIDList *items_of = nullptr;
    EXPECT_EQ(folder->EnumObjects(nullptr, flags, &items_of), S_OK);
    // An EXPECT goes on after a failure, so a null enumerator has to be stopped here before it is
    // used.
    if (!items_of)
        return items;
    LPITEMIDLIST item = nullptr;
    ULONG fetched = 0;
    while (items_of->Next(1, &item, &fetched) == S_OK && fetched == 1) {
        // GetAttributesOf takes the attributes asked about and leaves those the item has. All bits
        // set asks about every one.
        SFGAOF attributes = ~SFGAOF{0};
        EXPECT_EQ(folder->GetAttributesOf(1, const_cast<LPCITEMIDLIST *>(reinterpret_cast<LPITEMIDLIST *>(&item)),
                                          &attributes),
                  S_OK);
        items.push_back({name_of(folder, item, SHGDN_INFOLDER), name_of(folder, item, SHGDN_FORPARSING), attributes});
        // The enumerator hands over ownership of each id list. It is freed after both names and
        // the attributes have been read from it.
        ILFree(item);
    }
    items_of->Release();
    return items;
}

TEST_F(Shell, DrivesFolderShowsEachDriveByKindOrLabel)
{
    FolderHolder drives;
    ASSERT_NO_FATAL_FAILURE(bind_special_folder(CSIDL_DRIVES, drives));
    // The bits in present must all be set and those in absent all clear. A bit in neither is left
    // unchecked.
    struct Case {
        const char *in_folder;
        const char *for_parsing;
        SFGAOF present;
        SFGAOF absent;
    };
    constexpr SFGAOF every_drive = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER;
    // The rows go by drive letter, C to F, although drives_config adds F, E and D in that order,
    // so the listing must be sorted. E has no label and shows its kind, while the label of F takes
    // the place of the kind.
    const Case cases[] = {
        {"Local Disk (C:)", "C:\\", every_drive | SFGAO_CANRENAME, SFGAO_REMOVABLE},
        {"CD Drive (D:)", "D:\\", every_drive | SFGAO_REMOVABLE, SFGAO_CANRENAME | SFGAO_DROPTARGET},
        {"Removable Disk (E:)", "E:\\", every_drive | SFGAO_REMOVABLE | SFGAO_CANRENAME, 0},
        {"KORVKEY (F:)", "F:\\", every_drive | SFGAO_REMOVABLE, SFGAO_STREAM},
    };
    std::vector<Listed> listed = list(drives.folder, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN);
    // The loop indexes cases by the position in the listing, so a different count has to end the
    // test first.
    ASSERT_EQ(listed.size(), std::size(cases));
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(cases[i].in_folder);
        EXPECT_EQ(listed[i].in_folder, cases[i].in_folder);
        EXPECT_EQ(listed[i].for_parsing, cases[i].for_parsing);
        EXPECT_EQ(listed[i].attributes & cases[i].present, cases[i].present);
        EXPECT_EQ(listed[i].attributes & cases[i].absent, 0u);
    }
    EXPECT_TRUE(list(drives.folder, SHCONTF_NONFOLDERS).empty()) << "a drive is a folder";
}

TEST_F(Shell, DesktopHoldsTheDrivesFolderUnderItsOwnName)
{
    FolderHolder desktop;
    ASSERT_EQ(SHGetDesktopFolder(&desktop.folder), S_OK);
    std::vector<Listed> listed = list(desktop.folder, SHCONTF_FOLDERS);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].in_folder, "My Computer");
    // A folder without a path is named for parsing by its class id after two colons.
    // ItemsSortAsTheShellShowsThem parses this same text back into an id list.
    EXPECT_EQ(listed[0].for_parsing, "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
    EXPECT_EQ(listed[0].attributes & SFGAO_FILESYSTEM, 0u) << "the drives folder has no path";
}

TEST_F(Shell, FolderOfAFileSystemListsWhatIsAskedFor)
{
    // The files are made directly in the folder that backs F:, and the shell then has to find them
    // through the drive.
    std::filesystem::path stick = drive_folder("stick");
    std::filesystem::create_directories(stick / "Backups");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // folder is listed.
    std::ofstream(stick / "notes.txt") << "n";
    std::ofstream(stick / "Archive.qvd") << "q";

    FolderHolder desktop;
    ASSERT_EQ(SHGetDesktopFolder(&desktop.folder), S_OK);
    IdList root;
    // ParseDisplayName takes a pointer to writable text, so a literal cannot be passed and the
    // name is kept in a string of its own.
    std::u16string name = u"F:\\";
    ASSERT_EQ(desktop.folder->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &root.list, nullptr), S_OK);
    FolderHolder folder;
    ASSERT_EQ(desktop.folder->BindToObject(root.list, nullptr, IID_IShellFolder, reinterpret_cast<void **>(&folder.folder)),
              S_OK);

    struct Case {
        SHCONTF flags;
        std::vector<std::string> names;
    };
    // Names are compared in order as well as in content. In the last row Backups comes before
    // Archive.qvd, against the alphabet, because folders precede files.
    const Case cases[] = {
        {SHCONTF_FOLDERS, {"Backups"}},
        {SHCONTF_NONFOLDERS, {"Archive.qvd", "notes.txt"}},
        {SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, {"Backups", "Archive.qvd", "notes.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        std::vector<std::string> names;
        for (const Listed &item : list(folder.folder, c.flags))
            names.push_back(item.in_folder);
        EXPECT_EQ(names, c.names);
    }
    std::vector<Listed> files = list(folder.folder, SHCONTF_NONFOLDERS);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].for_parsing, "F:\\notes.txt");
    // The mask includes SFGAO_FOLDER but the expected value does not, so this checks two bits as
    // set and one as clear.
    EXPECT_EQ(files[1].attributes & (SFGAO_FOLDER | SFGAO_STREAM | SFGAO_FILESYSTEM), SFGAO_STREAM | SFGAO_FILESYSTEM);
}

TEST_F(Shell, ParsingFindsOnlyWhatExists)
{
    std::filesystem::create_directories(drive_folder("stick") / "Backups");
    FolderHolder desktop;
    ASSERT_EQ(SHGetDesktopFolder(&desktop.folder), S_OK);
    struct Case {
        std::u16string name;
        bool found;
        const char *path; // SHGetPathFromIDListA of what was found
    };
    const Case cases[] = {
        {u"F:\\Backups", true, "F:\\Backups"},
        {u"f:\\backups\\", true, "F:\\backups"},
        {u"F:", true, "F:\\"},
        {u"F:\\Missing", false, ""},
        {u"Q:\\", false, ""},
        {u"Backups", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.found ? " found" : " missing"));
        // A new holder for each case starts at null, so the check after a failed parse sees
        // whether a list was handed out, and each list found is freed before the next case.
        IdList item;
        std::u16string name = c.name;
        // On input this says which attributes to ask about, on output which of them the item has.
        // Every case that is found is a folder, so the value must come back the same.
        ULONG attributes = SFGAO_FOLDER;
        HRESULT parsed = desktop.folder->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &item.list, &attributes);
        EXPECT_EQ(parsed == S_OK, c.found);
        if (!c.found) {
            EXPECT_EQ(item.list, nullptr);
            continue;
        }
        char path[MAX_PATH] = {};
        EXPECT_TRUE(SHGetPathFromIDListA(item.list, path));
        EXPECT_STREQ(path, c.path);
        EXPECT_EQ(attributes, static_cast<ULONG>(SFGAO_FOLDER));
    }
}

TEST_F(Shell, SpecialFoldersLieWhereTheMachinesWindowsKeepsThem)
{
    struct Case {
        int csidl;
        const char *path;
    };
    const Case cases[] = {
        {CSIDL_PERSONAL, "C:\\Documents and Settings\\Alice\\My Documents"},
        {CSIDL_APPDATA, "C:\\Documents and Settings\\Alice\\Application Data"},
        {CSIDL_LOCAL_APPDATA, "C:\\Documents and Settings\\Alice\\Local Settings\\Application Data"},
        {CSIDL_STARTUP, "C:\\Documents and Settings\\Alice\\Start Menu\\Programs\\Startup"},
        {CSIDL_STARTMENU, "C:\\Documents and Settings\\Alice\\Start Menu"},
        {CSIDL_DESKTOP, "C:\\Documents and Settings\\Alice\\Desktop"},
        {CSIDL_PROGRAM_FILES, "C:\\Program Files"},
        {CSIDL_SYSTEM, "C:\\WINDOWS\\system32"},
        {CSIDL_WINDOWS, "C:\\WINDOWS"},
    };
    // Each folder is asked for in three ways that must agree: as an id list turned into a path, as
    // a path with creation, and through SHGetFolderPathA.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        IdList location;
        ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, c.csidl, &location.list), S_OK);
        char path[MAX_PATH] = {};
        EXPECT_TRUE(SHGetPathFromIDListA(location.list, path));
        EXPECT_STREQ(path, c.path);
        char direct[MAX_PATH] = {};
        // The TRUE asks for the folder to be created. This has to come before SHGetFolderPathA
        // below, which is called without the create flag and reports a folder that does not exist
        // as an error.
        EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, direct, c.csidl, TRUE));
        EXPECT_STREQ(direct, c.path);
        EXPECT_NE(GetFileAttributesA(c.path) & FILE_ATTRIBUTE_DIRECTORY, 0u) << "made on request";
        char through_folder_path[MAX_PATH] = {};
        EXPECT_EQ(SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, through_folder_path), S_OK);
        EXPECT_STREQ(through_folder_path, c.path);
    }
    IdList drives;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives.list), S_OK);
    // The buffer starts with text in it so that the check below can tell a cleared buffer from one
    // left alone.
    char path[MAX_PATH] = "unchanged";
    EXPECT_FALSE(SHGetPathFromIDListA(drives.list, path)) << "the drives folder has no path";
    EXPECT_STREQ(path, "");
    IdList unknown;
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x7f, &unknown.list), E_INVALIDARG);
}

// Nothing has made the folder on this new machine, so the first call fails but still writes the
// path it would have. The second call adds CSIDL_FLAG_CREATE to the same folder number and
// succeeds.
TEST_F(Shell, MissingFolderIsReportedButNamed)
{
    char path[MAX_PATH] = {};
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_STREQ(path, "C:\\Documents and Settings\\Alice\\Application Data");
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    // Looks at the backing folder directly, so the creation is confirmed without going through the
    // shell again.
    EXPECT_TRUE(std::filesystem::is_directory(machine.c_drive("Documents and Settings/Alice/Application Data")));
}

TEST_F(Shell, ItemsSortAsTheShellShowsThem)
{
    std::filesystem::create_directories(drive_folder("stick") / "zeta");
    std::ofstream(drive_folder("stick") / "Alpha.txt") << "a";
    std::ofstream(drive_folder("stick") / "beta.txt") << "b";
    FolderHolder desktop;
    ASSERT_EQ(SHGetDesktopFolder(&desktop.folder), S_OK);
    // The name is taken by value because parsing needs writable text. The ASSERT leaves just the
    // lambda, so the test itself goes on after a failed parse.
    auto parse = [&](std::u16string name, IdList &out) {
        ASSERT_EQ(desktop.folder->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &out.list, nullptr), S_OK);
    };
    IdList folder, alpha, beta, drive_c, drives;
    parse(u"F:\\zeta", folder);
    parse(u"F:\\Alpha.txt", alpha);
    parse(u"F:\\beta.txt", beta);
    parse(u"C:\\", drive_c);
    parse(u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", drives);
    auto order = [&](const IdList &a, const IdList &b) {
        // CompareIDs puts a signed 16-bit order in the low half of its HRESULT. Without the cast
        // to short, an order of -1 would read as 65535 and pass for greater.
        return static_cast<short>(HRESULT_CODE(desktop.folder->CompareIDs(0, a.list, b.list)));
    };
    // The folder is called zeta so that the alphabet alone would put it after Alpha.txt.
    EXPECT_LT(order(folder, alpha), 0) << "folders before files";
    EXPECT_LT(order(alpha, beta), 0) << "names without case";
    EXPECT_GT(order(beta, alpha), 0);
    EXPECT_EQ(order(beta, beta), 0);
    EXPECT_LT(order(drives, drive_c), 0);
}

TEST_F(Shell, CombinedListNamesItsLastItem)
{
    IdList drives;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives.list), S_OK);
    FolderHolder drives_folder;
    ASSERT_NO_FATAL_FAILURE(bind_special_folder(CSIDL_DRIVES, drives_folder));
    IEnumIDList *items = nullptr;
    ASSERT_EQ(drives_folder.folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &items), S_OK);
    IdList child;
    // The count fetched may be null because one item is asked for. The first child is drive C:,
    // which the path and the name below rely on.
    ASSERT_EQ(items->Next(1, &child.list, nullptr), S_OK);
    items->Release();

    IdList full{ILCombine(drives.list, child.list)};
    // Each list ends in a two-byte zero terminator that ILGetSize counts. Joining two lists keeps
    // one terminator, so the sum is two bytes too large.
    EXPECT_EQ(ILGetSize(full.list), ILGetSize(drives.list) + ILGetSize(child.list) - sizeof(USHORT));
    char path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetPathFromIDListA(full.list, path));
    EXPECT_STREQ(path, "C:\\");
    IdList copy{ILClone(full.list)};
    // The sizes must agree before the bytes are compared, or memcmp could read past the end of the
    // shorter list.
    ASSERT_EQ(ILGetSize(copy.list), ILGetSize(full.list));
    EXPECT_EQ(std::memcmp(copy.list, full.list, ILGetSize(full.list)), 0);
    // ILFindLastID points into the combined list at its last id, which the terminator follows. The
    // comparison therefore covers the whole of child, its own terminator included.
    EXPECT_EQ(std::memcmp(ILFindLastID(full.list), child.list, ILGetSize(child.list)), 0);

    FolderHolder desktop;
    ASSERT_EQ(SHGetDesktopFolder(&desktop.folder), S_OK);
    // The desktop is given the full list from the root, yet the name is that of the drive at its
    // end and not of the drives folder before it.
    EXPECT_EQ(name_of(desktop.folder, full.list, SHGDN_NORMAL), "Local Disk (C:)");
}

TEST_F(Shell, ShellAllocatorKnowsItsBlocks)
{
    IMalloc *allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    void *block = allocator->Alloc(37);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(allocator->GetSize(block), 37u);
    std::memset(block, 0x5A, 37);
    // Realloc may move the block, so the old pointer is replaced and not used again.
    block = allocator->Realloc(block, 4000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(allocator->GetSize(block), 4000u);
    // Index 36 is the last byte of the first 37, so the whole old content has to survive the
    // growth.
    EXPECT_EQ(static_cast<unsigned char *>(block)[36], 0x5A) << "kept across a reallocation";
    allocator->Free(block);
    allocator->Release();
}

} // namespace
