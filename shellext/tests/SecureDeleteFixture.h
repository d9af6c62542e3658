// A running machine with one disk plugged, formatted FAT32 or NTFS by Debian's tools, on which
// the engine deletes files whose every byte carries a marker of their own; after the disk is
// unplugged the whole image is searched for the markers, and the file system judged by fsck.fat
// or ntfsfix.
#pragma once

#include "VolumeImages.h"

#include "shellext/SecureDeleteEngine.h"
#include "win32/user32/MessageSink.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace shellext::testing {

namespace fs = std::filesystem;
using machine::testing::Command;
using machine::testing::run;
using machine::testing::tool;

enum class FileSystem { Fat32, Ntfs };

inline const char *NameOf(FileSystem kind)
{
    return kind == FileSystem::Ntfs ? "NTFS" : "FAT32";
}

// Every byte of a marked file belongs to its marker text, so any piece of the file left on the
// disk that is at least as long as the marker is found.
inline std::string MarkerOf(const std::string &label)
{
    return "<KORVMARK:" + label + ">";
}

inline std::string MarkedContents(const std::string &label, std::size_t length)
{
    std::string marker = MarkerOf(label);
    std::string contents;
    contents.reserve(length + marker.size());
    while (contents.size() < length)
        contents += marker;
    contents.resize(length);
    return contents;
}

// What a disk test found on the offline image.
struct ImageFindings {
    std::vector<std::string> markersFound;
    std::vector<std::string> namesFound;
    Command check;
};

// A name as NTFS records and FAT long-name entries hold it.
inline std::string Utf16Name(const std::string &name)
{
    std::string wide;
    for (char c : name) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

// An 8.3 name as a FAT short entry holds it ("BIG     BIN"); empty for a name that has none.
inline std::string ShortEntryName(const std::string &name)
{
    std::size_t dot = name.find('.');
    std::string base = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3)
        return {};
    base.resize(8, ' ');
    extension.resize(3, ' ');
    std::string entry = base + extension;
    for (char &c : entry)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return entry;
}

class SecureDeleteOnAVolume : public machine::testing::OnAPluggedVolume {
protected:
    void SetUp() override
    {
        OnAPluggedVolume::SetUp();
        win32::ui::MessageSink::instance().clear();
    }
    void TearDown() override
    {
        win32::ui::MessageSink::instance().clear();
        OnAPluggedVolume::TearDown();
    }

    // Formats and plugs a fixed disk; the root of its drive ("E:\").
    std::string PlugFormatted(FileSystem kind)
    {
        fileSystem = kind;
        image = machine.layout().disks() / "wipe.img";
        fs::create_directories(image.parent_path());
        fs::path volume = image;
        volume += ".volume";
        std::ofstream(volume, std::ios::binary | std::ios::trunc).close();
        fs::resize_file(volume, static_cast<std::uint64_t>(machine::testing::partition_sectors) *
                                    machine::testing::sector_bytes);
        std::string command = kind == FileSystem::Ntfs ? "mkntfs -Q -F -L WIPE '" : "mkfs.fat -F 32 -n WIPE '";
        command += volume.string();
        command += "'";
        Command made = run(tool(command));
        EXPECT_EQ(made.exit_code, 0) << made.output;
        machine::testing::write_partitioned_image(image);
        {
            std::ifstream in(volume, std::ios::binary);
            std::fstream out(image, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(static_cast<std::streamoff>(machine::testing::partition_first_sector) *
                      machine::testing::sector_bytes);
            out << in.rdbuf();
        }
        fs::remove(volume);
        root = plug(image, false);
        return root;
    }

    // A file of `length` bytes carrying the marker of `label`.
    void WriteMarked(const std::string &path, const std::string &label, std::size_t length)
    {
        markers.push_back(MarkerOf(label));
        std::string name = path.substr(path.rfind('\\') + 1);
        names.push_back(Utf16Name(name));
        if (fileSystem == FileSystem::Fat32) {
            // A deleted entry's first byte is the deletion mark, and a long name's first field
            // holds its first five characters: those pieces survive a plain delete.
            names.push_back(Utf16Name(name.substr(0, 5)));
            if (!ShortEntryName(name).empty())
                names.push_back(ShortEntryName(name).substr(1));
        }
        ASSERT_TRUE(machine::testing::write_file(path, MarkedContents(label, length))) << path;
    }

    // A folder tree of `files` small marked files under `folder`, ten to a subfolder.
    void WriteMarkedTree(const std::string &folder, int files)
    {
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        std::string sub;
        for (int i = 0; i < files; ++i) {
            if (i % 10 == 0) {
                sub = folder + "\\part" + std::to_string(i / 10);
                ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr)) << sub;
            }
            WriteMarked(sub + "\\note" + std::to_string(i) + ".txt", "tree" + std::to_string(i),
                        700 + static_cast<std::size_t>(i) * 37);
        }
    }

    // Runs one deletion of `selection` with method row `row` to its end; FALSE when it did not
    // start.
    BOOL Delete(const std::vector<std::string> &selection, int row, int passCount = 1)
    {
        CStringArray items;
        for (const std::string &path : selection)
            items.Add(path.c_str());
        CSecureDeleteEngine engine;
        engine.SetWipeMethod(row, passCount);
        if (!engine.StartDelete(items, nullptr))
            return FALSE;
        engine.WaitForWorker();
        EXPECT_TRUE(engine.IsFinished());
        results.clear();
        for (INT_PTR i = 0; i < engine.GetResultList().GetSize(); ++i)
            results.push_back(engine.GetResultList()[i].GetString());
        return TRUE;
    }

    static std::vector<std::string> ShownTexts()
    {
        std::vector<std::string> texts;
        for (const win32::ui::ShownMessage &shown : win32::ui::MessageSink::instance().shown())
            texts.push_back(shown.text);
        return texts;
    }

    // The owner and DACL of an item, self-relative; empty when they cannot be read.
    static std::vector<BYTE> SecurityOf(const std::string &path)
    {
        constexpr SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
        DWORD needed = 0;
        GetFileSecurityA(path.c_str(), wanted, nullptr, 0, &needed);
        std::vector<BYTE> security(needed);
        if (!needed || !GetFileSecurityA(path.c_str(), wanted, security.data(), needed, &needed))
            return {};
        return security;
    }

    static std::vector<BYTE> PrivilegesOfToken()
    {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return {};
        DWORD needed = 0;
        GetTokenInformation(token, TokenPrivileges, nullptr, 0, &needed);
        std::vector<BYTE> privileges(needed);
        if (!needed || !GetTokenInformation(token, TokenPrivileges, privileges.data(), needed, &needed))
            privileges.clear();
        CloseHandle(token);
        return privileges;
    }

    static bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // Unplugs the disk, then searches the whole image for every marker written and runs the
    // file system's own checker on the partition.
    ImageFindings UnplugAndInspect()
    {
        unplug();
        ImageFindings findings;
        std::ifstream in(image, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        for (const std::string &marker : markers)
            if (bytes.find(marker) != std::string::npos)
                findings.markersFound.push_back(marker);
        for (const std::string &name : names)
            if (bytes.find(name) != std::string::npos)
                findings.namesFound.push_back(name);
        fs::path partition = machine::testing::extract_partition(image);
        std::string command = fileSystem == FileSystem::Ntfs ? "ntfsfix -n '" : "fsck.fat -n '";
        command += partition.string();
        command += "'";
        findings.check = run(tool(command));
        fs::remove(partition);
        return findings;
    }

    FileSystem fileSystem = FileSystem::Fat32;
    fs::path image;
    std::string root;
    std::vector<std::string> markers;
    std::vector<std::string> names; // of the marked files, as the volume would record them
    std::vector<std::string> results;
};

} // namespace shellext::testing
