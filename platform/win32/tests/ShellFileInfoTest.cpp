// SHGetFileInfoA: icons, names and types by a path's name alone, for files that do not exist,
// and from the machine for those that do.
#include "ShellNamespace.h"

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <fstream>

namespace {

using ShellFileInfo = OnAMachineWithDrives;

// SHGFI_USEFILEATTRIBUTES makes the answer rest on the path's text and the given attributes, so
// the file need not exist.
constexpr UINT by_name_small = SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES;

// Returns 0 when the icon cannot be read, which matches no expected size. GetIconInfo hands out
// new copies of both bitmaps, so both are deleted here or each call would leak them.
LONG icon_width(HICON icon)
{
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap{};
    GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

TEST_F(ShellFileInfo, NameAloneChoosesTheIconAndType)
{
    struct Case {
        const char *path;
        DWORD attributes;
        int icon; // its index in the shell's set
        const char *type;
    };
    // The order of the rules shows in the pairs: the extension counts in either case, the
    // directory attribute beats the extension, and a drive's root is named by its drive type even
    // with FILE_ATTRIBUTE_NORMAL. An extension with no type of its own becomes "TXT File", and a
    // name without one is just "File".
    const Case cases[] = {
        {"F:\\nowhere\\Archive.qvd", FILE_ATTRIBUTE_NORMAL, 8, "QVD File"},
        {"F:\\nowhere\\ARCHIVE.QVD", FILE_ATTRIBUTE_NORMAL, 8, "QVD File"},
        {"C:\\nowhere\\notes.txt", FILE_ATTRIBUTE_NORMAL, 0, "TXT File"},
        {"C:\\nowhere\\README", FILE_ATTRIBUTE_NORMAL, 0, "File"},
        {"C:\\nowhere\\Korvana.exe", FILE_ATTRIBUTE_NORMAL, 1, "Application"},
        {"C:\\nowhere\\Backups", FILE_ATTRIBUTE_DIRECTORY, 2, "File Folder"},
        {"C:\\nowhere\\folder.qvd", FILE_ATTRIBUTE_DIRECTORY, 2, "File Folder"},
        {"F:\\", FILE_ATTRIBUTE_NORMAL, 4, "Removable Disk"},
        {"C:\\", FILE_ATTRIBUTE_NORMAL, 5, "Local Disk"},
        {"D:\\", FILE_ATTRIBUTE_NORMAL, 6, "CD Drive"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        SHFILEINFOA info{};
        // Index 0 is a real answer for some cases, so the field starts at -1 to show whether the
        // call filled it.
        info.iIcon = -1;
        ASSERT_NE(SHGetFileInfoA(c.path, c.attributes, &info, sizeof info, by_name_small | SHGFI_TYPENAME), 0u);
        EXPECT_EQ(info.iIcon, c.icon);
        EXPECT_STREQ(info.szTypeName, c.type);
        ASSERT_NE(info.hIcon, nullptr);
        EXPECT_EQ(icon_width(info.hIcon), 16);
        // An icon fetched with SHGFI_ICON belongs to the caller, unlike the system image lists,
        // which stay with the shell.
        EXPECT_TRUE(DestroyIcon(info.hIcon));
    }
}

TEST_F(ShellFileInfo, SystemImageListsHoldTheShellsIconsInOrder)
{
    SHFILEINFOA info{};
    // With SHGFI_SYSICONINDEX the return value is the handle of the system image list, not just a
    // sign of success.
    auto small = reinterpret_cast<HIMAGELIST>(SHGetFileInfoA("F:\\x.qvd", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                                                             by_name_small));
    ASSERT_NE(small, nullptr);
    DestroyIcon(info.hIcon);
    // SHGFI_ICON is left out, so this call gives the list without an icon that would need
    // destroying.
    auto again = reinterpret_cast<HIMAGELIST>(SHGetFileInfoA("C:\\", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                                                             SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
    EXPECT_EQ(again, small) << "one list for the process";
    auto large = reinterpret_cast<HIMAGELIST>(SHGetFileInfoA("C:\\", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                                                             SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES));
    ASSERT_NE(large, nullptr);
    EXPECT_NE(large, small);
    struct Case {
        HIMAGELIST list;
        int side;
    };
    for (const Case &c : {Case{small, 16}, Case{large, 32}}) {
        SCOPED_TRACE(c.side);
        // Nine images mean indexes 0 to 8. Index 8, fetched below, is the last, and the same one
        // the .qvd name gets in the test above.
        EXPECT_EQ(ImageList_GetImageCount(c.list), 9);
        int cx = 0, cy = 0;
        EXPECT_TRUE(ImageList_GetIconSize(c.list, &cx, &cy));
        EXPECT_EQ(cx, c.side);
        EXPECT_EQ(cy, c.side);
        // This makes a new icon from the list's image, so it is destroyed separately while the
        // list itself is kept.
        HICON container = ImageList_GetIcon(c.list, 8, 0);
        EXPECT_EQ(icon_width(container), c.side);
        DestroyIcon(container);
    }
}

TEST_F(ShellFileInfo, LargeAndOpenIconsAreTheirOwn)
{
    SHFILEINFOA large{};
    // SHGFI_LARGEICON is zero: leaving out SHGFI_SMALLICON is what selects the 32 pixel icon.
    ASSERT_NE(SHGetFileInfoA("C:\\x\\Backups", FILE_ATTRIBUTE_DIRECTORY, &large, sizeof large,
                             SHGFI_ICON | SHGFI_LARGEICON | SHGFI_USEFILEATTRIBUTES),
              0u);
    EXPECT_EQ(icon_width(large.hIcon), 32);
    EXPECT_EQ(large.iIcon, 2);
    DestroyIcon(large.hIcon);
    SHFILEINFOA open{};
    // The open folder has an index of its own, 3 beside the closed folder's 2.
    ASSERT_NE(SHGetFileInfoA("C:\\x\\Backups", FILE_ATTRIBUTE_DIRECTORY, &open, sizeof open,
                             SHGFI_SYSICONINDEX | SHGFI_OPENICON | SHGFI_USEFILEATTRIBUTES),
              0u);
    EXPECT_EQ(open.iIcon, 3);
    EXPECT_EQ(open.hIcon, nullptr) << "no icon was asked for";
}

TEST_F(ShellFileInfo, ExistingFileIsLookedAtUnlessTheNameIsToBeTrusted)
{
    // A directory that carries a container's extension: name and disk disagree, so the icon shows
    // which of them was asked.
    std::filesystem::create_directories(drive_folder("stick") / "Vault.qvd");
    SHFILEINFOA info{};
    // The attributes argument is 0 and has no effect here, since SHGFI_USEFILEATTRIBUTES is absent
    // and the file system is read.
    ASSERT_NE(SHGetFileInfoA("F:\\Vault.qvd", 0, &info, sizeof info,
                             SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES),
              0u);
    EXPECT_EQ(info.iIcon, 2) << "a folder, whatever its name says";
    EXPECT_STREQ(info.szTypeName, "File Folder");
    EXPECT_STREQ(info.szDisplayName, "Vault.qvd");
    EXPECT_NE(info.dwAttributes & SFGAO_FOLDER, 0u);

    // Without that flag a missing path fails; the next call adds it and the same path gets index 8
    // from its name.
    EXPECT_EQ(SHGetFileInfoA("F:\\Missing.qvd", 0, &info, sizeof info, SHGFI_SYSICONINDEX), 0u);
    SHFILEINFOA trusted{};
    ASSERT_NE(SHGetFileInfoA("F:\\Missing.qvd", FILE_ATTRIBUTE_NORMAL, &trusted, sizeof trusted,
                             SHGFI_SYSICONINDEX | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES | SHGFI_USEFILEATTRIBUTES),
              0u);
    EXPECT_EQ(trusted.iIcon, 8);
    EXPECT_STREQ(trusted.szDisplayName, "Missing.qvd");
    // Both bits are masked out together, so the check also proves that the folder bit is clear.
    EXPECT_EQ(trusted.dwAttributes & (SFGAO_FOLDER | SFGAO_STREAM), static_cast<SFGAOF>(SFGAO_STREAM));
}

TEST_F(ShellFileInfo, DriveIsShownAsTheDrivesFolderShowsIt)
{
    SHFILEINFOA info{};
    ASSERT_NE(SHGetFileInfoA("F:\\", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                             SHGFI_DISPLAYNAME | SHGFI_USEFILEATTRIBUTES),
              0u);
    // The shown name is the volume's label followed by the letter in brackets.
    EXPECT_STREQ(info.szDisplayName, "KORVKEY (F:)");
    LPITEMIDLIST documents = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAM_FILES, &documents), S_OK);
    // SHGFI_PIDL makes the first argument an id list; the cast merely satisfies the parameter's
    // type. The list was allocated for the caller and is freed below.
    ASSERT_NE(SHGetFileInfoA(reinterpret_cast<LPCSTR>(documents), 0, &info, sizeof info,
                             SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_USEFILEATTRIBUTES),
              0u);
    EXPECT_STREQ(info.szDisplayName, "Program Files");
    ILFree(documents);
}

TEST_F(ShellFileInfo, RegisteredTypeIsNamedByItsClass)
{
    HKEY key = nullptr;
    // Naming a type takes two steps: the extension's default value holds a class name, and the
    // default value of that class's key holds the text to show. Without these keys the answer
    // would be "QVD File".
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".qvd", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    const char progid[] = "Korvana.Container";
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(progid), sizeof progid);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, progid, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    const char name[] = "Korvana Container";
    // The size of a REG_SZ value includes its closing zero, which sizeof on the array counts: 17
    // letters make 18 bytes.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(name), sizeof name);
    RegCloseKey(key);
    SHFILEINFOA info{};
    ASSERT_NE(SHGetFileInfoA("F:\\a.qvd", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                             SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES),
              0u);
    EXPECT_STREQ(info.szTypeName, "Korvana Container");
}

} // namespace
