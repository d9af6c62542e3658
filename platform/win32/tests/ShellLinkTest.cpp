// Shell links made through COM and kept in .lnk files on the machine's drive, read back by the
// object itself and judged by lnkinfo (liblnk-utils).
#include "LnkInfo.h"
#include "OnAMachine.h"

#include "host/common/Utf16.h"

#include <windows.h>
#include <shobjidl.h>

#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

using machine::testing::lnkinfo_fields;

// A file that cannot be opened gives an empty vector rather than an error.
Bytes file_bytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::filesystem::path &path, const Bytes &bytes)
{
    // Opening truncates an existing file, and the temporary stream is closed at the end of the
    // statement, so the bytes are written out before a caller loads them.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A link and its file interface, released with the holder.
struct Link {
    IShellLinkA *shell = nullptr;
    IPersistFile *file = nullptr;

    Link()
    {
        // Creating the object needs COM initialized on this thread, which the fixture has done
        // before a test body can declare a Link.
        EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void **>(&shell)),
                  S_OK);
        EXPECT_EQ(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)), S_OK);
    }
    ~Link()
    {
        // Both pointers lead to the same object and each holds a reference of its own, so both
        // have to be released for it to go away.
        file->Release();
        shell->Release();
    }
    // A copy would release the same two references a second time.
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;
};

// The strings are borrowed, not copied, so they must live as long as the content is used; the
// tests pass literals and one static constant.
struct LinkContent {
    const char *target;
    const char *description;
    const char *arguments;
    const char *working_directory;
    const char *icon_location;
    int icon_index;
};

void describe(IShellLinkA *link, const LinkContent &c)
{
    EXPECT_EQ(link->SetPath(c.target), S_OK);
    EXPECT_EQ(link->SetDescription(c.description), S_OK);
    EXPECT_EQ(link->SetArguments(c.arguments), S_OK);
    EXPECT_EQ(link->SetWorkingDirectory(c.working_directory), S_OK);
    EXPECT_EQ(link->SetIconLocation(c.icon_location, c.icon_index), S_OK);
}

// The target is the file the fixture creates, so a link with this content can also record the size
// and attributes of a real file.
const LinkContent mount_link = {"C:\\Program Files\\Korvana\\Korvana.exe", "Mount the volume",
                                "/loadremovable dyndtc.qvd", "C:\\Program Files\\Korvana",
                                "C:\\Program Files\\Korvana\\Korvana.exe", 2};

class ShellLinks : public OnAMachine {
protected:
    ShellLinks()
    {
        // S_OK rather than S_FALSE shows that no earlier test left this thread initialized. The
        // destructor undoes it after the test body's links are gone.
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        machine.write_file("Program Files/Korvana/Korvana.exe", "program");
    }
    ~ShellLinks() override { CoUninitialize(); }

    // Each call writes the same file, saved.lnk, and returns its bytes; a later call replaces the
    // file but not the bytes already returned.
    Bytes saved_link(const LinkContent &content)
    {
        Link link;
        describe(link.shell, content);
        EXPECT_EQ(link.file->Save(u"C:\\saved.lnk", TRUE), S_OK);
        return file_bytes(machine.c_drive("saved.lnk"));
    }
};

TEST_F(ShellLinks, LnkinfoReadsWhatWasSet)
{
    // Beyond the ordinary link the cases cover empty strings, a trailing space, letters outside
    // ASCII, a negative icon index and targets that do not exist.
    const LinkContent cases[] = {
        mount_link,
        {"C:\\Program Files\\Korvana\\Korvana.exe", "", "", "", "", 0},
        {"C:\\Program Files\\Korvana\\Korvana.exe", "Unmount", "//unloadremovable ", "", "", 0},
        {"C:\\Daten\\Überblick.exe", "Übersicht öffnen", "-x \"ä b\"", "C:\\Daten", "C:\\Daten\\Symbole.ico", 7},
        {"C:\\missing\\target.exe", "nothing there", "", "", "C:\\missing\\target.exe", -3},
    };
    for (const LinkContent &c : cases) {
        SCOPED_TRACE(c.target);
        {
            Link link;
            describe(link.shell, c);
            ASSERT_EQ(link.file->Save(u"C:\\Mount.lnk", TRUE), S_OK);
        }
        auto fields = lnkinfo_fields(machine.c_drive("Mount.lnk"));
        EXPECT_EQ(fields["Local path"], c.target);
        EXPECT_EQ(fields["Drive type"], "Fixed (3)");
        const std::pair<const char *, const char *> strings[] = {
            {"Description", c.description},
            {"Command line arguments", c.arguments},
            {"Working directory", c.working_directory},
            {"Icon location", c.icon_location},
        };
        for (const auto &[name, value] : strings) {
            // An empty string must leave no field in the file at all. The check uses count because
            // looking the name up with brackets would insert it.
            if (*value)
                EXPECT_EQ(fields[name], value) << name;
            else
                EXPECT_EQ(fields.count(name), 0u) << name;
        }
        EXPECT_EQ(fields["Icon index"], std::to_string(c.icon_index));
    }
    // Mount.lnk now holds the last case, whose target is missing, so there was no file whose size
    // could be recorded.
    EXPECT_EQ(lnkinfo_fields(machine.c_drive("Mount.lnk"))["File size"], "0 bytes");
}

// lnkinfo 20181227 prints the target's file size as the show command, so the header is read here.
TEST_F(ShellLinks, ALinkOpensItsTargetInANormalWindow)
{
    constexpr std::size_t show_command_offset = 0x3C;
    constexpr DWORD show_normal = 1; // SW_SHOWNORMAL
    // One target exists and the other does not, because the show command must not depend on
    // whether the target was found.
    for (const LinkContent &c : {mount_link, LinkContent{"C:\\missing\\target.exe", "", "", "", "", 0}}) {
        SCOPED_TRACE(c.target);
        Bytes saved = saved_link(c);
        // The header field is read straight from the bytes, so its four bytes have to be there
        // before they are copied.
        ASSERT_GE(saved.size(), show_command_offset + sizeof(DWORD));
        DWORD show = 0;
        std::memcpy(&show, saved.data() + show_command_offset, sizeof show);
        EXPECT_EQ(show, show_normal);
    }
}

TEST_F(ShellLinks, TheTargetsFindDataIsRecorded)
{
    Link link;
    describe(link.shell, mount_link);
    ASSERT_EQ(link.file->Save(u"C:\\Mount.lnk", TRUE), S_OK);
    auto fields = lnkinfo_fields(machine.c_drive("Mount.lnk"));
    // The fixture wrote "program" into the target, which is seven bytes. 0x20 is the archive
    // attribute that GetPath reports below.
    EXPECT_EQ(fields["File size"], "7 bytes");
    EXPECT_EQ(fields["File attribute flags"], "0x00000020");

    WIN32_FIND_DATAA data{};
    char path[MAX_PATH];
    EXPECT_EQ(link.shell->GetPath(path, sizeof(path), &data, 0), S_OK);
    EXPECT_EQ(data.nFileSizeLow, 7u);
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_STREQ(data.cFileName, "Korvana.exe");
}

TEST_F(ShellLinks, ALoadedLinkGivesBackWhatWasSaved)
{
    {
        Link link;
        describe(link.shell, mount_link);
        ASSERT_EQ(link.file->Save(u"C:\\Mount.lnk", TRUE), S_OK);
    }
    // A second object does the reading, so the strings below can have come from the file alone.
    Link link;
    ASSERT_EQ(link.file->Load(u"C:\\Mount.lnk", STGM_READ), S_OK);
    // Loading leaves the link unchanged with respect to its file, so it does not count as dirty.
    EXPECT_EQ(link.file->IsDirty(), S_FALSE);
    char text[MAX_PATH];
    EXPECT_EQ(link.shell->GetPath(text, sizeof(text), nullptr, 0), S_OK);
    EXPECT_STREQ(text, mount_link.target);
    EXPECT_EQ(link.shell->GetDescription(text, sizeof(text)), S_OK);
    EXPECT_STREQ(text, mount_link.description);
    EXPECT_EQ(link.shell->GetArguments(text, sizeof(text)), S_OK);
    EXPECT_STREQ(text, mount_link.arguments);
    EXPECT_EQ(link.shell->GetWorkingDirectory(text, sizeof(text)), S_OK);
    EXPECT_STREQ(text, mount_link.working_directory);
    int icon = 0;
    EXPECT_EQ(link.shell->GetIconLocation(text, sizeof(text), &icon), S_OK);
    EXPECT_STREQ(text, mount_link.icon_location);
    EXPECT_EQ(icon, 2);
    // Cut to the buffer, always terminated.
    EXPECT_EQ(link.shell->GetDescription(text, 6), S_OK);
    EXPECT_STREQ(text, "Mount");
    EXPECT_EQ(link.shell->GetDescription(nullptr, 6), E_INVALIDARG);
    EXPECT_EQ(link.shell->GetDescription(text, 0), E_INVALIDARG);
}

TEST_F(ShellLinks, ANewLinkHasNoPath)
{
    Link link;
    // The earlier text shows that the buffer is emptied even when there is no path to give.
    char text[8] = "junk";
    EXPECT_EQ(link.shell->GetPath(text, sizeof(text), nullptr, 0), S_FALSE);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(link.file->IsDirty(), S_FALSE);
    CLSID clsid{};
    EXPECT_EQ(link.file->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_ShellLink));
}

TEST_F(ShellLinks, SaveRemembersItsFileOnlyWhenAsked)
{
    Link link;
    // A null name means the link's current file, and a new link has none.
    EXPECT_EQ(link.file->Save(nullptr, TRUE), E_INVALIDARG);
    describe(link.shell, mount_link);
    EXPECT_EQ(link.file->IsDirty(), S_OK);
    // With FALSE this writes a copy: the link does not take the name as its own and stays dirty,
    // so the null save below is still refused.
    ASSERT_EQ(link.file->Save(u"C:\\copy.lnk", FALSE), S_OK);
    EXPECT_EQ(link.file->IsDirty(), S_OK);
    EXPECT_EQ(link.file->Save(nullptr, TRUE), E_INVALIDARG);
    ASSERT_EQ(link.file->Save(u"C:\\Mount.lnk", TRUE), S_OK);
    EXPECT_EQ(link.file->IsDirty(), S_FALSE);
    link.shell->SetArguments("/unloadremovable");
    EXPECT_EQ(link.file->IsDirty(), S_OK);
    // The null name now stands for Mount.lnk, the last file saved with TRUE. Writing to the
    // current file clears the dirty mark even though the second argument is FALSE.
    ASSERT_EQ(link.file->Save(nullptr, FALSE), S_OK);
    EXPECT_EQ(link.file->IsDirty(), S_FALSE);
    EXPECT_EQ(lnkinfo_fields(machine.c_drive("Mount.lnk"))["Command line arguments"], "/unloadremovable");
    // The copy keeps the old arguments, which shows that the later save reached the remembered
    // file alone.
    EXPECT_EQ(lnkinfo_fields(machine.c_drive("copy.lnk"))["Command line arguments"], mount_link.arguments);
}

TEST_F(ShellLinks, AnExistingFileIsReplacedWhole)
{
    LinkContent longer = mount_link;
    longer.description = "a much longer description than the one that follows it";
    // saved_link leaves its result in saved.lnk, so the longer link is placed under the name that
    // is about to be overwritten. If saving wrote over the start without cutting the file, the old
    // tail would remain and the comparison would fail.
    write_bytes(machine.c_drive("Mount.lnk"), saved_link(longer));
    Bytes shorter = saved_link(mount_link);
    {
        Link link;
        describe(link.shell, mount_link);
        ASSERT_EQ(link.file->Save(u"C:\\Mount.lnk", TRUE), S_OK);
    }
    EXPECT_EQ(file_bytes(machine.c_drive("Mount.lnk")), shorter);
}

TEST_F(ShellLinks, SettersRefuseWhatALinkCannotHold)
{
    Link link;
    // The longest string a link takes is 65535 characters, the largest 16-bit count. This one has
    // 65536 and is refused, while 65535 is accepted below.
    std::string too_long(65536, 'a');
    // A target needs a drive letter, a colon and a backslash. Network paths, relative paths and
    // "C:file.exe", which depends on the drive's current folder, are refused.
    const char *paths[] = {nullptr, "", "relative\\file.exe", "\\\\server\\share\\file.exe", "C:", "C:file.exe"};
    for (const char *path : paths)
        EXPECT_EQ(link.shell->SetPath(path), E_INVALIDARG) << (path ? path : "null");
    EXPECT_EQ(link.shell->SetPath(("C:\\" + too_long).c_str()), E_INVALIDARG);
    EXPECT_EQ(link.shell->SetDescription(too_long.c_str()), E_INVALIDARG);
    EXPECT_EQ(link.shell->SetArguments(nullptr), E_INVALIDARG);
    EXPECT_EQ(link.shell->SetIconLocation(nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(link.shell->SetDescription(std::string(65535, 'b').c_str()), S_OK);
    EXPECT_EQ(link.file->IsDirty(), S_OK);
}

TEST_F(ShellLinks, ComHandsOutTheLinkByItsInterfaces)
{
    void *object = reinterpret_cast<void *>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object), S_OK);
    auto *link = static_cast<IShellLinkA *>(object);
    IUnknown *from_link = nullptr, *from_file = nullptr;
    IPersistFile *file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&from_link)), S_OK);
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)), S_OK);
    ASSERT_EQ(file->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&from_file)), S_OK);
    // COM identity: asking for IUnknown through either interface has to give the same pointer,
    // which is how callers tell whether two interfaces belong to one object.
    EXPECT_EQ(from_link, from_file);
    // Starts as a non-null value to show that a failed query clears the pointer and does not leave
    // the old one behind.
    void *none = reinterpret_cast<void *>(1);
    const IID other = {0x12345678, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(link->QueryInterface(other, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // The count is one from creation and three from the successful queries, so AddRef makes it 5.
    // The failed query must not have added any.
    EXPECT_EQ(link->AddRef(), 5u);
    EXPECT_EQ(link->Release(), 4u);
    from_file->Release();
    from_link->Release();
    file->Release();
    // The three releases above and this one give back all four references, so the object ends here
    // and must not be used again.
    EXPECT_EQ(link->Release(), 0u);

    struct Case {
        const CLSID &clsid;
        IUnknown *outer;
        DWORD context;
        const IID &iid;
        HRESULT result;
    };
    // One reason for refusal in each row: an unknown class, an outer object, a context without the
    // in-process server, and an interface the link does not have. CLSCTX_ALL includes the
    // in-process server, so the last row gets as far as the interface.
    const Case refused[] = {
        {other, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, REGDB_E_CLASSNOTREG},
        {CLSID_ShellLink, from_link, CLSCTX_INPROC_SERVER, IID_IShellLinkA, CLASS_E_NOAGGREGATION},
        {CLSID_ShellLink, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellLinkA, REGDB_E_CLASSNOTREG},
        {CLSID_ShellLink, nullptr, CLSCTX_ALL, other, E_NOINTERFACE},
    };
    for (const Case &c : refused) {
        // Reset for each row, so that the null check cannot pass on the result of the row before.
        object = reinterpret_cast<void *>(1);
        EXPECT_EQ(CoCreateInstance(c.clsid, c.outer, c.context, c.iid, &object), c.result);
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(ShellLinks, CoInitializeCountsPerThread)
{
    // The fixture has already initialized this thread, so the second call gives S_FALSE. It still
    // counts and needs its own CoUninitialize, after which the fixture's stays in force.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    // The fixture's call does not reach a new thread: creation fails there until the thread
    // initializes COM itself.
    std::thread other([] {
        void *object = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object), S_OK);
        // The object is released while COM is still initialized on its thread.
        static_cast<IUnknown *>(object)->Release();
        CoUninitialize();
    });
    other.join();
}

// A link written by another program: an item id list before the link information, ANSI strings.
Bytes foreign_ansi_link()
{
    // The fixed header takes 0x4C bytes and states that size in its first field; fields left at
    // zero here are simply unset.
    Bytes file(0x4C, 0);
    const BYTE clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    file[0] = 0x4C;
    std::copy(std::begin(clsid), std::end(clsid), file.begin() + 4);
    file[0x14] = 0x01 | 0x02 | 0x04 | 0x20; // id list, link info, name, arguments; not unicode
    // Numbers are stored with the low byte first, so 0x1C becomes 1C 00 00 00.
    auto put32 = [&](DWORD v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<BYTE>(v >> (8 * i)));
    };
    file.insert(file.end(), {2, 0, 0, 0}); // an id list of its end mark only
    std::string path = "E:\\Korvana.exe";
    // Four 32-bit fields take 16 bytes, and "DATA" with its zero takes 5, so the volume part has
    // 21.
    DWORD volume_size = 0x10 + 5;
    // 28 bytes of header, 21 of volume, 14 of path with its zero, and one more zero for an empty
    // path suffix: 65 in all.
    DWORD size = 0x1C + volume_size + static_cast<DWORD>(path.size()) + 1 + 1;
    put32(size);
    put32(0x1C);
    put32(1);
    // Offsets count from the start of the link information: the volume at 28, the path at 28 + 21
    // = 49 and the suffix at 49 + 15 = 64, its last byte. The zero between the last two means
    // there is no network part.
    put32(0x1C);
    put32(0x1C + volume_size);
    put32(0);
    put32(0x1C + volume_size + static_cast<DWORD>(path.size()) + 1);
    put32(volume_size);
    put32(DRIVE_REMOVABLE);
    put32(0x1234ABCD);
    put32(0x10);
    file.insert(file.end(), {'D', 'A', 'T', 'A', 0});
    file.insert(file.end(), path.begin(), path.end());
    file.insert(file.end(), {0, 0});
    // These strings carry a 16-bit length and no closing zero, so "Mount" is 05 00 and five
    // letters. Both are shorter than 256, which leaves the high byte zero. Their order follows the
    // flags: name first, then arguments.
    for (std::string text : {"Mount", "/loadremovable dyndtc.qvd"}) {
        file.push_back(static_cast<BYTE>(text.size()));
        file.push_back(0);
        file.insert(file.end(), text.begin(), text.end());
    }
    // A zero size ends the list of extra blocks, and with it the file.
    put32(0);
    return file;
}

TEST_F(ShellLinks, LinksOfOtherWritersLoad)
{
    write_bytes(machine.c_drive("foreign.lnk"), foreign_ansi_link());
    auto fields = lnkinfo_fields(machine.c_drive("foreign.lnk"));
    ASSERT_EQ(fields["Local path"], "E:\\Korvana.exe"); // the hand-made file is a real link
    EXPECT_EQ(fields["Drive serial number"], "0x1234abcd");
    Link link;
    ASSERT_EQ(link.file->Load(u"C:\\foreign.lnk", STGM_READ), S_OK);
    char text[MAX_PATH];
    EXPECT_EQ(link.shell->GetPath(text, sizeof(text), nullptr, 0), S_OK);
    EXPECT_STREQ(text, "E:\\Korvana.exe");
    EXPECT_EQ(link.shell->GetArguments(text, sizeof(text)), S_OK);
    EXPECT_STREQ(text, "/loadremovable dyndtc.qvd");
    // Saved again, it keeps the volume it was read with.
    ASSERT_EQ(link.file->Save(u"C:\\again.lnk", TRUE), S_OK);
    auto again = lnkinfo_fields(machine.c_drive("again.lnk"));
    // Drive E is not looked up afresh on saving: serial number, label and type are those of the
    // hand-made file.
    EXPECT_EQ(again["Drive serial number"], "0x1234abcd");
    EXPECT_EQ(again["Volume label"], "DATA");
    EXPECT_EQ(again["Drive type"], "Removable (2)");
}

TEST_F(ShellLinks, DamagedFilesAreRefusedWithoutReadingPastThem)
{
    Bytes good = saved_link(mount_link);
    std::filesystem::path bad = machine.c_drive("bad.lnk");
    // Every cut of a good link but the whole one.
    for (size_t length = 0; length < good.size() - 4; ++length) {
        write_bytes(bad, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
        Link link;
        EXPECT_EQ(link.file->Load(u"C:\\bad.lnk", STGM_READ), E_FAIL) << length;
    }
    // Random bytes, and good links with random bytes changed: refused or read, never a crash.
    std::mt19937 random(8);
    for (int round = 0; round < 3000; ++round) {
        Bytes mangled = good;
        // A third of the rounds, 1000 of them, use 0 to 599 wholly random bytes. The other 2000
        // overwrite one to four bytes of a good link, which gets past the first checks more often.
        if (round % 3 == 0) {
            mangled.resize(random() % 600);
            for (BYTE &b : mangled)
                b = static_cast<BYTE>(random());
        } else {
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
                mangled[random() % mangled.size()] = static_cast<BYTE>(random());
        }
        write_bytes(bad, mangled);
        Link link;
        HRESULT loaded = link.file->Load(u"C:\\bad.lnk", STGM_READ);
        EXPECT_TRUE(loaded == S_OK || loaded == E_FAIL);
        char text[MAX_PATH];
        // Also called after a refused load, since the object has to stay usable then; whatever it
        // returns is accepted.
        link.shell->GetPath(text, sizeof(text), nullptr, 0);
    }
    Link link;
    // A missing file is told apart from a damaged one: it gives the Win32 error as an HRESULT, not
    // E_FAIL.
    EXPECT_EQ(link.file->Load(u"C:\\absent.lnk", STGM_READ), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

} // namespace
