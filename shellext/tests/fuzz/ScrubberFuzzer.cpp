// The scrubbers' parsers under libFuzzer. The first byte picks the parser; the rest is what the
// volume gave. Beyond not crashing, each parser keeps its rule: a directory scrub only removes
// entries and keeps the others in order, and a blanked record reads back as a free record with
// no name.
#include "shellext/FatScrubberEntries.h"
#include "shellext/NtfsScrubberRecord.h"
#include "shellext/RawVolumeFat.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

BOOL EveryOtherEntryIsDeleted(const CString &, const CString &, void *, CString &FullName)
{
    static int calls = 0;
    FullName = "SECRET.DOC";
    return (++calls & 1) != 0;
}

void FuzzBootSectorAndChains(const Bytes &input)
{
    Bytes sector(input);
    sector.resize(std::max<size_t>(sector.size(), 512));
    for (BOOL fat32 : {FALSE, TRUE}) {
        FAT_GEOMETRY geometry;
        if (!ParseFatBootSector(sector.data(), DWORD(sector.size()), fat32, geometry))
            continue;
        // The bytes after the boot sector stand for the FAT.
        const BYTE *fat = input.size() > 512 ? input.data() + 512 : input.data();
        DWORD fat_bytes = DWORD(input.size() > 512 ? input.size() - 512 : input.size());
        int state = fat32 ? 4 : FatStateOfClusterCount(geometry.ClusterCount);
        const FAT_TYPE_VALUES &type = FatTypeValues(state);
        CheckFatTable(fat, fat_bytes, geometry, type);
        CDWordArray clusters;
        if (WalkClusterChain(fat, fat_bytes, geometry, type, fat32 ? geometry.RootStart : 2, clusters) &&
            ULONGLONG(clusters.GetSize()) > ULONGLONG(geometry.ClusterCount))
            std::abort(); // a chain can hold each cluster once
    }
}

void FuzzDirectory(const Bytes &input)
{
    Bytes folder(input);
    folder.resize(folder.size() / 32 * 32);
    Bytes before = folder;
    ScrubDirectoryEntries(folder.data(), DWORD(folder.size()), "\\DOCS\\", EveryOtherEntryIsDeleted, NULL);
    if (folder.size() != before.size())
        std::abort();
    // What is left is the input's entries in their order, then zeros.
    size_t from = 0;
    for (size_t at = 0; at < folder.size(); at += 32) {
        if (folder[at] == 0) {
            for (size_t rest = at; rest < folder.size(); ++rest)
                if (folder[rest] != 0)
                    std::abort();
            break;
        }
        while (from < before.size() && std::memcmp(before.data() + from, folder.data() + at, 32) != 0)
            from += 32;
        if (from >= before.size())
            std::abort();
        from += 32;
    }
}

void FuzzMftRecord(const Bytes &input)
{
    for (DWORD size : {1024u, 4096u}) {
        Bytes record(input);
        record.resize(size);
        NTFS_VOLUME_LAYOUT layout;
        ParseNtfsBootSector(record.data(), size, layout);
        ULONGLONG length = 0;
        GetMftValidDataLength(record.data(), size, length);
        CDWordArray extensions;
        ListMftDataExtensions(record.data(), size, extensions);
        auto table = std::make_unique<MFT_RUN_TABLE>();
        ParseMftDataRuns(record.data(), size, *table);
        if (table->Count > MFT_RUN_LIMIT)
            std::abort();
        if (!ApplyMftFixups(record.data(), size))
            continue;
        CString name;
        GetMftRecordName(record.data(), size, name);
        if (!IsFreeWipeRecord(record.data(), size) || !BlankFreeRecord(record.data(), size))
            continue;
        if (!ApplyMftFixups(record.data(), size) || !GetMftRecordName(record.data(), size, name) || !name.IsEmpty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Bytes input(data + 1, data + size);
    switch (data[0] % 3) {
    case 0:
        FuzzBootSectorAndChains(input);
        break;
    case 1:
        FuzzDirectory(input);
        break;
    default:
        FuzzMftRecord(input);
        break;
    }
    return 0;
}
