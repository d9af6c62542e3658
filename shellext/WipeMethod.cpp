/*
 * Overwrites an open file with repeated units, random bytes, or zeroed blocks with gaps between
 * them. A method decides what each pass writes, and the writer fills its one buffer, asks the gate
 * before each chunk and writes. The first pass does not seek, so the caller must hand over the
 * file with its pointer at the start. A stop or a failed write, seek or flush ends the method with
 * FALSE, leaving the file partly overwritten.
 */
#include "WipeMethod.h"

#include "shellext/resource.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD SmallestFullChunk = 1024;
constexpr DWORD ChunkShrink = 8;
constexpr UINT StatusPathChars = 70;

// The next chunk size for a tail: 65,536, 8,192, 1,024, 128, then single bytes, so a tail
// never costs more than a few dozen calls.
DWORD NextChunk(DWORD chunk)
{
    return chunk >= SmallestFullChunk ? chunk / ChunkShrink : 1;
}

ULONGLONG JoinLength(DWORD low, DWORD high)
{
    return (static_cast<ULONGLONG>(high) << 32) | low;
}

CString CompactPath(const CString &path)
{
    char compact[StatusPathChars + 1] = {};
    if (!PathCompactPathExA(compact, path, StatusPathChars + 1, 0))
        return path;
    return compact;
}

} // namespace

// Three bytes beyond the chunk let a three-byte unit start at any phase of its repeat.
CWipeWriter::CWipeWriter(CWipeGate *gate)
    : m_buffer(BufferBytes + 3), m_gate(gate), m_random(std::random_device{}())
{
}

BOOL CWipeWriter::Proceed()
{
    // A writer without a gate is never paused or stopped.
    return !m_gate || m_gate->Proceed();
}

BYTE CWipeWriter::RandomByte()
{
    return static_cast<BYTE>(m_random());
}

void CWipeWriter::FillRepeating(const BYTE *unit, DWORD unitLength)
{
    for (std::size_t i = 0; i < m_buffer.size(); ++i)
        m_buffer[i] = unit[i % unitLength];
}

void CWipeWriter::FillRandom(DWORD bytes)
{
    for (DWORD i = 0; i < bytes; i += sizeof(std::uint64_t)) {
        std::uint64_t word = m_random();
        // The last word is cut to the bytes left: a chunk of 128 takes 16 whole words, a chunk of
        // 1 a single byte of one word.
        std::memcpy(&m_buffer[i], &word, std::min<DWORD>(sizeof word, bytes - i));
    }
}

BOOL CWipeWriter::WriteAll(HANDLE file, const BYTE *from, DWORD bytes)
{
    while (bytes) {
        DWORD written = 0;
        // A write may take fewer bytes than asked, so the rest is offered again; one that takes
        // none counts as failed, or the loop would never end.
        if (!WriteFile(file, from, bytes, &written, nullptr) || written == 0)
            return FALSE;
        from += written;
        bytes -= written;
    }
    return TRUE;
}

BOOL CWipeWriter::WritePattern(const BYTE *unit, DWORD unitLength, HANDLE file, ULONGLONG length,
                               CWipeProgress *progress)
{
    // A unit length of 0 asks for random data, refilled for each chunk; a repeating unit is laid
    // out once for the whole pass.
    bool random = unitLength == 0;
    if (!random)
        FillRepeating(unit, unitLength);
    DWORD chunk = BufferBytes;
    ULONGLONG written = 0;
    // Starting from a chunk of 65,536, a length of 66,700 takes one write each of 65,536, 1,024
    // and 128 bytes, then 12 single bytes. Ending at single bytes makes the total exact, so the
    // file does not grow.
    while (written < length) {
        while (length - written >= chunk) {
            if (!Proceed())
                return FALSE;
            // A repeat unit that does not divide the chunk would restart at every chunk; starting
            // each chunk where the unit stands in the file keeps the pattern unbroken.
            DWORD phase = random ? 0 : static_cast<DWORD>(written % unitLength);
            if (random)
                FillRandom(chunk);
            // With a three-byte unit, the chunk at offset 65,536 has phase 1 and so begins with
            // the unit's second byte.
            if (!WriteAll(file, &m_buffer[phase], chunk))
                return FALSE;
            written += chunk;
            if (progress)
                progress->Step(chunk);
        }
        chunk = NextChunk(chunk);
    }
    // Flushed at the end of each pass, so that the next pass does not merely replace this one in
    // the system's cache.
    return FlushFileBuffers(file);
}

BOOL CWipeWriter::WriteBlock(HANDLE file, DWORD length, BYTE value)
{
    // The length must fit the buffer. Whatever pattern the buffer held is lost, which is harmless
    // because WritePattern fills it afresh.
    std::memset(m_buffer.data(), value, length);
    return Proceed() && WriteAll(file, m_buffer.data(), length);
}

CWipeMethod::CWipeMethod(UINT nameId, UINT descriptionId, UINT thirdId, int passes, int level, int weight)
    : m_timeWeight(weight), m_level(level), m_thirdId(thirdId), m_descriptionId(descriptionId), m_passes(passes)
{
    m_name.LoadString(nameId);
}

CString CPatternWipe::StatusText(const WipePass &pass, int, const CString &path) const
{
    CString format;
    if (!format.LoadString(pass.statusId))
        return CompactPath(path);
    CString text;
    // Only this text takes a second argument, the byte being written.
    if (pass.statusId == IDS_STATUS_PATTERN_BYTE)
        text.Format(format, static_cast<LPCSTR>(CompactPath(path)), pass.unit[0]);
    else
        text.Format(format, static_cast<LPCSTR>(CompactPath(path)));
    return text;
}

BOOL CPatternWipe::Wipe(CWipeWriter &writer, HANDLE file, DWORD lengthLow, DWORD lengthHigh, const CString &path,
                        CWipeProgress *progress)
{
    ULONGLONG length = JoinLength(lengthLow, lengthHigh);
    std::vector<WipePass> passes = PassList();
    for (std::size_t i = 0; i < passes.size(); ++i) {
        WipePass pass = passes[i];
        if (progress)
            progress->SetStatus(StatusText(pass, static_cast<int>(i) + 1, path));
        // The byte is drawn once and the pass becomes a plain fill, so the whole file gets the
        // same value in this pass.
        if (pass.kind == WipePass::RandomByte)
            pass = {WipePass::Fill, {writer.RandomByte()}, pass.statusId};
        DWORD unitLength = pass.kind == WipePass::Random ? 0 : pass.kind == WipePass::Fill ? 1 : 3;
        if (!writer.WritePattern(pass.unit, unitLength, file, length, progress))
            return FALSE;
        LARGE_INTEGER start{};
        // Each pass leaves the pointer at the end, so it is rewound for the next; after the last
        // pass it stays there.
        if (i + 1 < passes.size() && !SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
            return FALSE;
    }
    return TRUE;
}

CBlockSkipWipe::CBlockSkipWipe(UINT nameId, UINT descriptionId, UINT thirdId, DWORD skipBytes)
    : CWipeMethod(nameId, descriptionId, thirdId, 1, 0, 1), m_skipBytes(skipBytes)
{
}

BOOL CBlockSkipWipe::Wipe(CWipeWriter &writer, HANDLE file, DWORD lengthLow, DWORD lengthHigh, const CString &path,
                          CWipeProgress *progress)
{
    if (progress) {
        CString format, text;
        if (format.LoadString(IDS_STATUS_BLOCKS))
            text.Format(format, static_cast<LPCSTR>(CompactPath(path)));
        progress->SetStatus(text.IsEmpty() ? CompactPath(path) : text);
    }
    ULONGLONG length = JoinLength(lengthLow, lengthHigh);
    for (ULONGLONG at = 0; at < length;) {
        DWORD block = static_cast<DWORD>(std::min<ULONGLONG>(BlockBytes, length - at));
        if (!writer.WriteBlock(file, block, 0x00))
            return FALSE;
        // The gap is cut at the end of the file, so the position lands exactly on the length. With
        // 512-byte blocks and a skip of 1,000, a length of 2,000 gets zeros at 0 to 511 and 1,512
        // to 1,999, and the last skip is 0.
        DWORD skip = static_cast<DWORD>(std::min<ULONGLONG>(m_skipBytes, length - at - block));
        LARGE_INTEGER forward{};
        forward.QuadPart = skip;
        if (skip && !SetFilePointerEx(file, forward, nullptr, FILE_CURRENT))
            return FALSE;
        at += block + skip;
        // Skipped bytes count as progress too, so the steps add up to the file's full length.
        if (progress)
            progress->Step(block + skip);
    }
    return FlushFileBuffers(file);
}
