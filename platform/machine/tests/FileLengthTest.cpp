// Lengths of files and folders on a running machine's drives: writes that do not fit, ends moved by
// SetEndOfFile, folders removed. FAT images are judged offline by fsck.fat and mtools.
#include "VolumeImages.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace machine::testing {
namespace {

constexpr DWORD mib = 1u << 20;

HANDLE open_existing(const std::string &path)
{
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

LONGLONG size_of(HANDLE file)
{
    LARGE_INTEGER size{};
    size.QuadPart = -1;
    EXPECT_TRUE(GetFileSizeEx(file, &size)) << GetLastError();
    return size.QuadPart;
}

bool end_file_at(HANDLE file, LONGLONG end)
{
    LARGE_INTEGER where{};
    where.QuadPart = end;
    return SetFilePointerEx(file, where, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

std::string content_of(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file of the unplugged volume as mtools copies it out; "<missing>" when mtools finds none.
std::string mtools_content(const std::filesystem::path &volume, const std::string &name)
{
    std::filesystem::path copy = volume;
    copy += ".copied";
    std::filesystem::remove(copy);
    if (run("mcopy -n -i " + volume.string() + " '::" + name + "' " + copy.string()).exit_code != 0)
        return "<missing>";
    std::string content = content_of(copy);
    std::filesystem::remove(copy);
    return content;
}

void expect_clean(const std::filesystem::path &volume)
{
    Command fsck = run(tool("fsck.fat -n " + volume.string()));
    EXPECT_EQ(fsck.exit_code, 0) << fsck.output;
}

class FileLength : public OnAPluggedVolume {
protected:
    // Runs `use` on the root of a fresh FAT volume that mkfs.fat makes with `options` (of `kib`
    // KiB, or the whole partition), and gives the volume's bytes once unplugged, judged by fsck.fat.
    template <typename Use>
    std::filesystem::path used_fat_volume(const std::string &options, std::uint32_t kib, Use &&use)
    {
        std::filesystem::path image = machine.layout().disks() / "part.img";
        write_fat_partition_image(image, options, kib);
        use(plug(image, false));
        unplug();
        std::filesystem::path volume = extract_partition(image);
        expect_clean(volume);
        return volume;
    }
};

TEST_F(FileLength, AWriteLargerThanTheFreeSpaceFailsWithDiskFull)
{
    std::string data(6 * mib, 'k');
    LONGLONG kept = -1;
    std::filesystem::path volume = used_fat_volume("-s 8", 4 * 1024, [&](const std::string &root) {
        HANDLE file = CreateFileA((root + "big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        DWORD written = 1;
        EXPECT_FALSE(WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
        EXPECT_EQ(written, 0u);
        kept = size_of(file);
        EXPECT_LT(kept, LONGLONG{4 * mib});
        EXPECT_TRUE(CloseHandle(file));
    });
    ASSERT_GE(kept, 0);
    // What the file holds is data the volume took, and no more than the file claims.
    EXPECT_EQ(mtools_content(volume, "big.bin"), data.substr(0, static_cast<std::size_t>(kept)));
}

struct EndCase {
    LONGLONG end;
    const char *grows_or_shrinks;
};

constexpr char original[] = "0123456789";

const EndCase end_cases[] = {
    {5000, "grows within a cluster's reach"},
    {3 * 4096 + 7, "grows across clusters"},
    {4, "shrinks"},
    {0, "shrinks to nothing"},
    {10, "stays"},
};

// What a file of `original` holds once its end is moved: its first bytes, then zeros.
std::string expected_content(LONGLONG end)
{
    std::string content(original);
    content.resize(static_cast<std::size_t>(end), '\0');
    return content;
}

std::string case_file(std::size_t index)
{
    return "end" + std::to_string(index) + ".bin";
}

// Moves the end of one fresh file per case on the drive at `root`, checking each through its handle.
void move_ends(const std::string &root)
{
    for (std::size_t i = 0; i < std::size(end_cases); ++i) {
        const EndCase &c = end_cases[i];
        SCOPED_TRACE(root + " " + c.grows_or_shrinks);
        std::string path = root + case_file(i);
        ASSERT_TRUE(write_file(path, original));
        HANDLE file = open_existing(path);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        EXPECT_TRUE(end_file_at(file, c.end)) << GetLastError();
        EXPECT_EQ(size_of(file), c.end);
        LARGE_INTEGER start{};
        ASSERT_TRUE(SetFilePointerEx(file, start, nullptr, FILE_BEGIN));
        std::string read(static_cast<std::size_t>(c.end) + 16, 'x');
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(file, read.data(), static_cast<DWORD>(read.size()), &got, nullptr));
        read.resize(got);
        EXPECT_EQ(read, expected_content(c.end));
        EXPECT_TRUE(CloseHandle(file));
    }
}

TEST_F(FileLength, SetEndOfFileMovesTheEndOfAFileOnTheSystemDrive)
{
    move_ends("C:\\");
    for (std::size_t i = 0; i < std::size(end_cases); ++i) {
        SCOPED_TRACE(end_cases[i].grows_or_shrinks);
        EXPECT_EQ(content_of(machine.c_drive(case_file(i))), expected_content(end_cases[i].end));
    }
}

TEST_F(FileLength, SetEndOfFileMovesTheEndOfAFileOnFat)
{
    std::filesystem::path volume = used_fat_volume("-s 8", 0, move_ends);
    for (std::size_t i = 0; i < std::size(end_cases); ++i) {
        SCOPED_TRACE(end_cases[i].grows_or_shrinks);
        EXPECT_EQ(mtools_content(volume, case_file(i)), expected_content(end_cases[i].end));
    }
}

TEST_F(FileLength, SetEndOfFileNeedsAnOpenFile)
{
    EXPECT_FALSE(SetEndOfFile(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    LARGE_INTEGER size{};
    EXPECT_FALSE(GetFileSizeEx(INVALID_HANDLE_VALUE, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

struct RemoveCase {
    const char *folder;
    DWORD error; // 0: removed
};

// In order: a folder is removed once what it holds is gone.
const RemoveCase remove_cases[] = {
    {"full", ERROR_DIR_NOT_EMPTY},
    {"empty", 0},
    {"empty", ERROR_FILE_NOT_FOUND},
    {"missing", ERROR_FILE_NOT_FOUND},
    {"full\\inside.txt", ERROR_DIRECTORY},
};

void remove_folders(const std::string &root)
{
    ASSERT_TRUE(CreateDirectoryA((root + "empty").c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(CreateDirectoryA((root + "full").c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(write_file(root + "full\\inside.txt", "kept"));
    for (const RemoveCase &c : remove_cases) {
        SCOPED_TRACE(root + c.folder);
        std::string path = root + c.folder;
        BOOL removed = RemoveDirectoryA(path.c_str());
        EXPECT_EQ(removed != FALSE, c.error == 0);
        if (c.error)
            EXPECT_EQ(GetLastError(), c.error);
        else
            EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_EQ(read_file(root + "full\\inside.txt"), "kept");
    ASSERT_TRUE(DeleteFileA((root + "full\\inside.txt").c_str()));
    EXPECT_TRUE(RemoveDirectoryA((root + "full").c_str())) << GetLastError();
}

TEST_F(FileLength, RemoveDirectoryTakesOnlyEmptyFoldersOnTheSystemDrive)
{
    remove_folders("C:\\");
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("empty")));
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("full")));
}

TEST_F(FileLength, RemoveDirectoryTakesOnlyEmptyFoldersOnFat)
{
    std::filesystem::path volume = used_fat_volume("", 0, remove_folders);
    Command listing = run("mdir -a -i " + volume.string() + " ::");
    std::transform(listing.output.begin(), listing.output.end(), listing.output.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(listing.output.find("empty"), std::string::npos) << listing.output;
    EXPECT_EQ(listing.output.find("full"), std::string::npos) << listing.output;
}

} // namespace
} // namespace machine::testing
