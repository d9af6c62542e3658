// Mount and unmount of containers through the real driver: the mount list afterwards, what a
// failed mount leaves behind, the refusals, and the retries and question of a busy unmount.
#include "OnAMachineForTheEngine.h"

#include "engine/VolumeStore.h"

#include <winreg.h>

#include <fmifs.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace engine::testing {
namespace {

// make_container puts the password in single quotes on a shell command line, so the space is fine
// but a single quote would end the argument early.
constexpr const char *password = "correct horse";
// 64 sectors of 512 bytes make 32768 bytes, enough for tests that just mount. Tests that format
// the drive ask for 4096 sectors, which is 2 MiB.
constexpr uint64_t volume_sectors = 64;
// The program's numbering of its chains.
constexpr int chain_aes = 1;
constexpr int chain_twofish = 2;
constexpr int chain_blowfish = 3;

// The base has already installed the real driver, opened the client and cleared the messages, so
// each test starts with its own container.
class MountVolume : public OnAMachineWithTheClient {
protected:
    // The system's formatter puts a FAT file system on the mounted drive.
    static BOOLEAN WINAPI ignore_progress(FMIFS_PACKET_TYPE, ULONG, PVOID) { return TRUE; }
    static void format_fat(char letter)
    {
        HMODULE library = LoadLibraryA("fmifs.dll");
        ASSERT_NE(library, nullptr);
        // The detour through void (*)() is the usual way to change a function pointer's type
        // without a compiler warning about mismatched signatures.
        auto format_ex = reinterpret_cast<PFORMATEX>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "FormatEx")));
        ASSERT_NE(format_ex, nullptr);
        // FormatEx takes pointers to non-const text, so the arguments live in local strings
        // instead of literals.
        std::u16string root{static_cast<char16_t>(letter), u':', u'\\'};
        std::u16string name = u"FAT";
        std::u16string label;
        // TRUE asks for a quick format, and the cluster size of 0 leaves the choice to the system.
        format_ex(root.data(), FmMediaFixed, name.data(), label.data(), TRUE, 0, ignore_progress);
        FreeLibrary(library);
    }

    // The handle is what makes a drive busy in these tests: while it is open, an unforced unmount
    // is refused.
    HANDLE open_drive(char letter)
    {
        char path[] = "\\\\.\\F:";
        // In the text \\.\F: the letter is the fifth character, at index 4.
        path[4] = letter;
        return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }
};

TEST_F(MountVolume, AContainerMountsOnItsLetterAndIsFoundInTheList)
{
    std::string path = make_container("Data/v.qvd", chain_aes, password, volume_sectors);
    ASSERT_TRUE(client.Mount(path.c_str(), "F:\\", password));
    EXPECT_TRUE(shown_texts().empty());
    // A successful mount leaves the flag raised. The tests below rely on this, and lower it by
    // hand where they need to see whether a second request was sent.
    EXPECT_EQ(OwnMountInProgress, 1);
    // F: is drive 5 counted from A: as 0, so its bit has the value 32.
    EXPECT_EQ(client.GetMountedDrives(), 1u << 5);
    EXPECT_TRUE(client.IsDriveMounted("F:\\"));
    // The letter counts in either case, with or without the backslash.
    EXPECT_TRUE(client.IsDriveMounted("f:"));
    EXPECT_FALSE(client.IsDriveMounted("G:\\"));
    // The driver reports the path behind "\??\"; the list gives it back as the program names it.
    EXPECT_EQ(client.FindVolumeDrive("c:\\DATA\\V.QVD"), 5);
    EXPECT_TRUE(client.IsVolumeMounted(path.c_str()));
    EXPECT_EQ(CString(client.GetMountedVolumePath("F:\\")), CString(path.c_str()));
    EXPECT_EQ(client.GetMountedVolumeSize("F:\\"), volume_sectors * 512);
    CString found;
    // The prefix is compared without regard to case, and the path comes back as the container was
    // named. The call for D: leaves out the second argument, which is optional.
    EXPECT_TRUE(client.FindVolumeByPrefix("c:\\data", &found));
    EXPECT_EQ(found, CString(path.c_str()));
    EXPECT_FALSE(client.FindVolumeByPrefix("D:\\"));
    EXPECT_EQ(client.GetDriveCipherName("F:\\"), CString("Rijndael (AES)"));
    EXPECT_TRUE(client.GetDriveCipherName("G:\\").IsEmpty());
    EXPECT_TRUE(client.GetMountedVolumePath("G:\\").IsEmpty());

    EXPECT_TRUE(client.Unmount("F:\\", 0));
    EXPECT_EQ(client.GetMountedDrives(), 0u);
    // -1 stands for not found, because 0 is a valid answer and means A:.
    EXPECT_EQ(client.FindVolumeDrive(path.c_str()), -1);
    EXPECT_TRUE(shown_texts().empty());
}

TEST_F(MountVolume, EachProgramCipherIsNamedByItsChain)
{
    struct Case {
        int chain;
        const char *name;
        const char *letter;
    } cases[] = {{chain_aes, "Rijndael (AES)", "F:"}, {chain_twofish, "Two fish", "G:"},
                 {chain_blowfish, "Blowfish", "H:"}};
    // All three volumes stay mounted until the second loop, so each name has to be looked up by
    // its own letter and not taken from the latest mount.
    for (const Case &c : cases) {
        std::string path = make_container(std::string("c") + c.letter[0] + ".qvd", c.chain, password, volume_sectors);
        ASSERT_TRUE(client.Mount(path.c_str(), c.letter, password)) << c.name;
        EXPECT_EQ(client.GetDriveCipherName(c.letter), CString(c.name));
    }
    for (const Case &c : cases)
        EXPECT_TRUE(client.Unmount(c.letter, 0));
}

TEST_F(MountVolume, AnAlreadyMountedPathIsRefusedWithoutARequest)
{
    std::string path = make_container("v.qvd", chain_aes, password, volume_sectors);
    ASSERT_TRUE(client.Mount(path.c_str(), "F:\\", password));
    // The first mount left the flag at 1. Without this reset the check below could not tell a
    // refused mount from one that sent a request.
    OwnMountInProgress = 0;
    // The same file in capitals: the test for an already mounted path must ignore case, or the
    // container would be sent to the driver twice.
    EXPECT_FALSE(client.Mount("C:\\V.QVD", "G:\\", password));
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"The device is already mounted."});
    // No request: the flag a request would raise stays down.
    EXPECT_EQ(OwnMountInProgress, 0);
    EXPECT_EQ(client.GetMountedDrives(), 1u << 5);
}

TEST_F(MountVolume, AWrongPasswordFailsAndGivesTheContainerItsAttributesBack)
{
    std::string path = make_container("v.qvd", chain_aes, password, volume_sectors);
    // Both attributes are set beforehand, so the exact comparison after the failure shows that
    // neither was lost and no other was added.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(client.Mount(path.c_str(), "F:\\", "wrong horse"));
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"Failed to mount the volume."});
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(OwnMountInProgress, 0);
    EXPECT_EQ(client.GetMountedDrives(), 0u);
}

TEST_F(MountVolume, AMissingContainerFailsQuietlyOutsideARetriedCreation)
{
    EXPECT_FALSE(client.Mount("C:\\absent.qvd", "F:\\", password));
    // With CreateRetryPass at 0, a missing container fails without a message; the same call with
    // the flag at 1 shows one.
    EXPECT_TRUE(shown_texts().empty());
    // The failed mount must not leave an empty file behind under the missing name.
    EXPECT_EQ(GetFileAttributesA("C:\\absent.qvd"), INVALID_FILE_ATTRIBUTES);
    CreateRetryPass = 1;
    EXPECT_FALSE(client.Mount("C:\\absent.qvd", "F:\\", password));
    // The fixture's SetUp and TearDown for the engine do not touch this global, so the test lowers
    // it itself. The check before it is an EXPECT, so a failure there still reaches this line.
    CreateRetryPass = 0;
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"Failed to mount the volume."});
    EXPECT_EQ(OwnMountInProgress, 0);
}

TEST_F(MountVolume, PathsTooLongForTheRecordAreRefusedBeforeAnythingChanges)
{
    std::string folder(240, 'd');
    // The name is filled up to exactly 255 characters: 3 for the drive root, 241 for the folder
    // and its slash, 7 letters and 4 for the extension. The second container has one letter more
    // and so reaches 256.
    std::string longest = make_container(folder + "/" + std::string(255 - 3 - 241 - 4, 'v') + ".qvd", chain_aes,
                                         password, volume_sectors);
    ASSERT_EQ(longest.size(), 255u);
    std::string over = make_container(folder + "/" + std::string(255 - 3 - 241 - 4 + 1, 'w') + ".qvd", chain_aes,
                                      password, volume_sectors);
    // The attribute serves as a witness: if it is unchanged afterwards, the refusal came before
    // the container was touched.
    ASSERT_TRUE(SetFileAttributesA(over.c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(client.Mount(over.c_str(), "G:\\", password));
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"Failed to mount the volume."});
    EXPECT_EQ(OwnMountInProgress, 0);
    EXPECT_EQ(GetFileAttributesA(over.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));

    // The limit holds for device paths too: 8 characters of prefix and 252 more make 260.
    std::string device = "\\Device\\" + std::string(252, 'x');
    EXPECT_FALSE(client.Mount(device.c_str(), "G:\\", password));
    EXPECT_EQ(OwnMountInProgress, 0);

    // The longest permitted path still mounts, which pins the limit from both sides.
    EXPECT_TRUE(client.Mount(longest.c_str(), "F:\\", password));
    EXPECT_TRUE(client.Unmount("F:\\", 0));
}

TEST_F(MountVolume, APasswordLongerThanTheRecordIsUsedByItsFirst64Bytes)
{
    std::string full(64, 'p');
    // The letters run from a to z and start again, ending with 'l' at index 63, so the text is not
    // one repeated character.
    for (int i = 0; i < 64; i++)
        full[i] = static_cast<char>('a' + i % 26);
    std::string path = make_container("long.qvd", chain_aes, full, volume_sectors);
    std::string longer = full + "tail beyond the field";
    EXPECT_TRUE(client.Mount(path.c_str(), "F:\\", longer.c_str()));
    EXPECT_TRUE(client.Unmount("F:\\", 0));
    // One character less must fail, which shows that all 64 count. The volume was unmounted just
    // before, so the refusal is due to the password and not to a container in use.
    EXPECT_FALSE(client.Mount(path.c_str(), "F:\\", full.substr(0, 63).c_str()));
}

TEST_F(MountVolume, ABusyDriveIsTriedFiveTimesThenTheUserIsAsked)
{
    std::string path = make_container("v.qvd", chain_aes, password, volume_sectors);
    ASSERT_TRUE(client.Mount(path.c_str(), "F:\\", password));
    HANDLE busy = open_drive('F');
    ASSERT_NE(busy, INVALID_HANDLE_VALUE) << GetLastError();

    answer_with({IDNO});
    DWORD before = GetTickCount();
    EXPECT_FALSE(client.Unmount("F:\\", 0));
    // Five tries with 50 ms each give 250 ms, and 10 ms are allowed for the coarse tick counter,
    // so at least 240 must pass. The unsigned difference stays right when the counter wraps.
    EXPECT_GE(GetTickCount() - before, 5u * 50u - 10u);
    auto asked = shown();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Files or folders are being used by another application or system. Do you want to "
                             "execute force unmount? ");
    EXPECT_EQ(asked[0].style, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
    // The unmount lowers the flag even though the user declined and the drive is still mounted.
    EXPECT_EQ(OwnMountInProgress, 0);
    EXPECT_TRUE(client.IsDriveMounted("F:"));

    // Clears the question already counted, so the checks that follow see just the messages of
    // their own step.
    win32::ui::MessageSink::instance().clear();
    DriverQuietFlag = 1;
    // In quiet mode nobody can be asked, and the unmount then ends as if the answer were no.
    EXPECT_FALSE(client.Unmount("F:\\", 0));
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_TRUE(client.IsDriveMounted("F:"));
    DriverQuietFlag = 0;

    answer_with({IDYES});
    // The busy handle is still open here, so success means that the forced request went through in
    // spite of it.
    EXPECT_TRUE(client.Unmount("F:\\", 0));
    EXPECT_EQ(shown_texts().size(), 1u);
    EXPECT_EQ(client.GetMountedDrives(), 0u);
    CloseHandle(busy);
}

TEST_F(MountVolume, AForcedUnmountAsksNothing)
{
    std::string path = make_container("v.qvd", chain_aes, password, volume_sectors);
    ASSERT_TRUE(client.Mount(path.c_str(), "F:", password));
    HANDLE busy = open_drive('F');
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    // The second argument asks for force from the start, so neither the question nor a scripted
    // answer is needed.
    EXPECT_TRUE(client.Unmount("F:", 1));
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_EQ(client.GetMountedDrives(), 0u);
    CloseHandle(busy);
}

TEST_F(MountVolume, UnmountOfADriveThatIsNotMountedFailsSilently)
{
    EXPECT_FALSE(client.Unmount("K:\\", 0));
    // An unmounted drive must not be taken for a busy one, or the user would be asked about
    // forcing it.
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_EQ(OwnMountInProgress, 0);
}

TEST_F(MountVolume, AMarkedVolumeLeavesItsContainerReadOnlyAndHidden)
{
    std::string path = make_container("dyndtc.qvd", chain_aes, password, 4096);
    ASSERT_TRUE(client.Mount(path.c_str(), "F:\\", password));
    // The marker is a file on the mounted drive, so the volume needs a file system before it can
    // be written.
    format_fat('F');
    // Checked before the marker is written, so that the attributes found at the end can be put
    // down to the marked unmount.
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
    client.WriteDynDetMarker("F:\\");
    EXPECT_TRUE(client.HasDynDetMarker("F:\\"));
    EXPECT_TRUE(client.Unmount("F:\\", 0));
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

// The search worker reads the list while the UI thread mounts and unmounts: every path it sees
// is one that was mounted, never a mixture of two.
TEST_F(MountVolume, AWorkerReadsTheListWhileAnotherThreadChangesIt)
{
    const CString first = make_container("Data/aaaaaaaa.qvd", chain_aes, password, volume_sectors).c_str();
    // The two names differ in letters and in length, so a path put together from both, or cut
    // short, would equal neither.
    const CString second = make_container("Data/bbbbbbbbbbbbbbbb.qvd", chain_aes, password, volume_sectors).c_str();
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    // The thread counts its failures instead of asserting, and the totals are checked after the
    // join, when it can no longer change them.
    std::thread changer([&] {
        for (int i = 0; i < 20; i++) {
            const CString &path = (i % 2) ? second : first;
            failures += !client.Mount(path, "F:\\", password);
            failures += !client.Unmount("F:\\", 0);
        }
        done = true;
    });
    int strange = 0;
    while (!done) {
        CString seen = client.GetMountedVolumePath("F:\\");
        // An empty path is a valid answer, since the reader may look between an unmount and the
        // next mount. The same goes for -1 in the search below.
        strange += !(seen.IsEmpty() || seen == first || seen == second);
        int drive = client.FindVolumeDrive(second);
        strange += !(drive == -1 || drive == 5);
    }
    changer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(strange, 0);
}

TEST_F(MountVolume, AQuietFailedMountShowsNothing)
{
    std::string path = make_container("v.qvd", chain_aes, password, volume_sectors);
    DriverQuietFlag = 1;
    EXPECT_FALSE(client.Mount(path.c_str(), "F:\\", "wrong horse"));
    ASSERT_TRUE(client.Mount(path.c_str(), "F:\\", password));
    // The second kind of refusal: the password is right, but the container is already mounted on
    // F:.
    EXPECT_FALSE(client.Mount(path.c_str(), "G:\\", password));
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_TRUE(client.Unmount("F:\\", 0));
}

TEST_F(MountVolume, TheMountedLabelIsSetWhenTheOptionAsksAndTakenBackOnUnmount)
{
    HKEY option = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Korvana\\Option", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &option, nullptr),
              ERROR_SUCCESS);
    DWORD on = 1;
    ASSERT_EQ(RegSetValueExA(option, "CustomDriveLabel", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&on), 4),
              ERROR_SUCCESS);
    RegCloseKey(option);
    std::string path = make_container("v.qvd", chain_aes, password, 4096);
    ASSERT_TRUE(client.Mount(path.c_str(), "F:\\", password));
    format_fat('F');
    ASSERT_TRUE(SetVolumeLabelA("F:\\", "MINE"));
    // The label is set while mounting, and the first mount had no file system to carry one. So the
    // volume is formatted, unmounted and mounted again before the label is read.
    ASSERT_TRUE(client.Unmount("F:", 0));
    ASSERT_TRUE(client.Mount(path.c_str(), "F:", password));
    char label[MAX_PATH + 1] = {0};
    ASSERT_TRUE(GetVolumeInformationA("F:\\", label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0));
    // FAT keeps labels in capitals.
    EXPECT_STREQ(label, "KV-MOUNTED");

    // A failed unmount gives the drive its label back.
    HANDLE busy = open_drive('F');
    answer_with({IDNO});
    // The unmount takes the label off before the drive is released, so a refusal has to put it
    // back.
    EXPECT_FALSE(client.Unmount("F:\\", 0));
    // The handle must go before the next unmount, which would otherwise find the drive busy again.
    CloseHandle(busy);
    ASSERT_TRUE(GetVolumeInformationA("F:\\", label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(label, "KV-MOUNTED");

    // The unmount clears the label it set, so the volume keeps none of ours.
    ASSERT_TRUE(client.Unmount("F:\\", 0));
    DriverQuietFlag = 1;
    // With the option off, mounting sets no label, so the one read below is what the volume itself
    // has stored. It is empty: the earlier MINE does not come back.
    on = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvana\\Option", 0, KEY_ALL_ACCESS, &option),
              ERROR_SUCCESS);
    RegSetValueExA(option, "CustomDriveLabel", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&on), 4);
    RegCloseKey(option);
    ASSERT_TRUE(client.Mount(path.c_str(), "F:\\", password));
    ASSERT_TRUE(GetVolumeInformationA("F:\\", label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_STREQ(label, "");
    EXPECT_TRUE(client.Unmount("F:\\", 0));
}

TEST_F(MountVolume, AnUnmountRefreshesTheIdentityOfASavedVolume)
{
    std::string path = make_container("saved.qvd", chain_aes, password, volume_sectors);
    CVolumeStore store;
    // The two objects are linked both ways: the store works through the client, and the client
    // tells the store about an unmount.
    store.SetDriverClient(&client);
    client.SetVolumeStore(&store);
    store.Load();
    ASSERT_TRUE(client.Mount(path.c_str(), "F:\\", password));
    // The driver holds the container without sharing: no identity can be read while it is mounted.
    ASSERT_TRUE(store.Add(path.c_str(), "saved", 0));
    VolumeStoreRecord record;
    ASSERT_TRUE(store.ReadRecord(path.c_str(), &record));
    EXPECT_EQ(record.Flags & VOLSTORE_FLAG_IDENTITY, 0);
    ASSERT_TRUE(client.Unmount("F:\\", 0));
    // The record is a copy, so it has to be read again to see what the unmount changed.
    ASSERT_TRUE(store.ReadRecord(path.c_str(), &record));
    EXPECT_NE(record.Flags & VOLSTORE_FLAG_IDENTITY, 0);
    BYTE sector[512];
    ASSERT_TRUE(client.ReadVolumeSector(path.c_str(), sector));
    // The identity is the beginning of the container's first sector as it lies on disk, which can
    // be read again now that the driver has let go of the file.
    EXPECT_EQ(std::memcmp(record.Identity, sector, VOLSTORE_IDENTITY_BYTES), 0);
    // The store is a local and is destroyed before the fixture's client, so the link is cut here.
    // Otherwise the client would keep a pointer to a dead object.
    client.SetVolumeStore(nullptr);
}

TEST_F(MountVolume, TheMarkerStaysHiddenAndTheDeviceFilesTakeTheirAttributes)
{
    std::string path = make_container("v.qvd", chain_aes, password, 4096);
    ASSERT_TRUE(client.Mount(path.c_str(), "F:\\", password));
    format_fat('F');
    EXPECT_FALSE(client.HasDynDetMarker("F:\\"));
    client.WriteDynDetMarker("F:\\");
    EXPECT_EQ(GetFileAttributesA("F:\\DynDet"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(client.HasDynDetMarker("F:\\"));
    // Asked a second time because looking for the marker must not change its attributes.
    EXPECT_EQ(GetFileAttributesA("F:\\DynDet"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    HANDLE marker = CreateFileA("F:\\DynDet", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(marker, INVALID_HANDLE_VALUE);
    char text[32] = {0};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(marker, text, sizeof text, &read, nullptr));
    CloseHandle(marker);
    // The text is built from the count actually read, here 11 bytes, so anything extra after the
    // line end would make the comparison fail.
    EXPECT_EQ(std::string(text, read), "DYNDETECT\r\n");

    // The checks below go by position: 0 is the container, 1 to 4 are the program's files, and
    // autorun.inf comes last as a file that must not become read-only and hidden.
    const char *files[] = {"dyndtc.qvd", "Korvana.exe", "Korvdrv.sys", "MFC71.dll", "msvcr71.dll", "autorun.inf"};
    for (const char *name : files) {
        HANDLE file = CreateFileA((std::string("F:\\") + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                                  nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        // The files are created without sharing, so each is closed before its attributes are set
        // by name.
        CloseHandle(file);
    }
    // With TRUE as the last argument the container is left out and just files 1 to 4 are hidden;
    // the later call with FALSE includes it.
    client.SetDeviceFilesAttributes("F:\\", 1, TRUE);
    const DWORD hidden = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    EXPECT_NE(GetFileAttributesA("F:\\dyndtc.qvd"), hidden);
    for (int i = 1; i < 5; i++)
        EXPECT_EQ(GetFileAttributesA((std::string("F:\\") + files[i]).c_str()), hidden) << files[i];
    EXPECT_NE(GetFileAttributesA("F:\\autorun.inf"), hidden);
    client.SetDeviceFilesAttributes("F:\\", 1, FALSE);
    EXPECT_EQ(GetFileAttributesA("F:\\dyndtc.qvd"), hidden);
    // A 0 in the second argument undoes the hiding: all five files return to plain attributes,
    // read-only included.
    client.SetDeviceFilesAttributes("F:\\", 0, FALSE);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(GetFileAttributesA((std::string("F:\\") + files[i]).c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL))
            << files[i];
    EXPECT_TRUE(client.Unmount("F:\\", 1));
}

} // namespace
} // namespace engine::testing
