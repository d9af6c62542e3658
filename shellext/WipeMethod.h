// The wipe methods: each overwrites one open file or stream in place, over its whole length, with
// its fixed sequence of passes. Every pass goes through one CWipeWriter, which belongs to the
// engine that runs the wipe, so two deletions running at once never share a buffer.
#pragma once

#include <afxwin.h>

#include "shellext/SecureDeleteEngineGate.h"

#include <memory>
#include <random>
#include <vector>

// Where a pass reports what it is doing; the wipe of a named stream runs without one.
class CWipeProgress {
public:
    virtual ~CWipeProgress() = default;
    virtual void Step(DWORD bytes) = 0;
    virtual void SetStatus(const CString &text) = 0;
};

// What one pass writes over the whole length.
struct WipePass {
    enum Kind { Fill, Random, RandomByte, Rotation } kind;
    BYTE unit[3];    // Fill: unit[0]; Rotation: the three-byte pattern, already rotated
    UINT statusId;   // the status line shown while the pass runs

    friend bool operator==(const WipePass &, const WipePass &) = default;
};

class CWipeWriter {
public:
    static constexpr DWORD BufferBytes = 65536;

    // A pause asked for through `gate` holds the pass between two chunks, a stop ends it there.
    explicit CWipeWriter(CWipeGate *gate = nullptr);

    // Writes `length` bytes from the file's current position, then flushes. `unitLength` 0 is
    // random data, 1 a single byte repeated, anything else a repeat unit of that many bytes
    // that runs on unbroken from chunk to chunk. FALSE when a write fails or a stop is asked
    // for: the file is then not flushed and must not be taken as wiped.
    BOOL WritePattern(const BYTE *unit, DWORD unitLength, HANDLE file, ULONGLONG length, CWipeProgress *progress);
    // Writes `length` (at most BufferBytes) bytes of `value`, without a flush.
    BOOL WriteBlock(HANDLE file, DWORD length, BYTE value);
    BYTE RandomByte();
    BOOL Proceed();

private:
    void FillRepeating(const BYTE *unit, DWORD unitLength);
    void FillRandom(DWORD bytes);
    BOOL WriteAll(HANDLE file, const BYTE *from, DWORD bytes);

    std::vector<BYTE> m_buffer;
    CWipeGate *m_gate;
    std::mt19937_64 m_random;
};

class CWipeMethod {
public:
    CWipeMethod(UINT nameId, UINT descriptionId, UINT thirdId, int passes, int level, int weight);
    virtual ~CWipeMethod() = default;

    // Overwrites `length` bytes of `file` from offset 0; the caller opened it for writing and
    // closes it. `path` is only shown. TRUE when every pass was written and flushed.
    virtual BOOL Wipe(CWipeWriter &writer, HANDLE file, DWORD lengthLow, DWORD lengthHigh, const CString &path,
                      CWipeProgress *progress) = 0;

    int m_timeWeight;
    int m_level;
    UINT m_thirdId;
    UINT m_descriptionId;
    int m_passes;
    CString m_name;
};

// Rows 2 to 13: whole-length passes in a fixed order.
class CPatternWipe : public CWipeMethod {
public:
    using CWipeMethod::CWipeMethod;

    BOOL Wipe(CWipeWriter &writer, HANDLE file, DWORD lengthLow, DWORD lengthHigh, const CString &path,
              CWipeProgress *progress) override;
    // The passes in the order they are written.
    virtual std::vector<WipePass> PassList() const = 0;

protected:
    // The status line of pass `number` (from 1) for `path`.
    virtual CString StatusText(const WipePass &pass, int number, const CString &path) const;
};

// Rows 0 and 1: zero blocks of 32 KiB with a gap after each, for a quick pass over large files.
class CBlockSkipWipe : public CWipeMethod {
public:
    static constexpr DWORD BlockBytes = 32768;

    CBlockSkipWipe(UINT nameId, UINT descriptionId, UINT thirdId, DWORD skipBytes);
    BOOL Wipe(CWipeWriter &writer, HANDLE file, DWORD lengthLow, DWORD lengthHigh, const CString &path,
              CWipeProgress *progress) override;

private:
    DWORD m_skipBytes;
};

// The published 35-pass sequence: four random passes, 0x55, 0xAA, the 92 49 24 rotations, the
// sixteen nibble-doubled bytes, 92 49 24 and 6D B6 DB rotations, four random passes.
std::vector<WipePass> GutmannPasses();

// The engine's table of methods, in row order.
std::vector<std::unique_ptr<CWipeMethod>> BuildWipeMethods();

// The row of the random-passes method, whose pass count the engine may set.
constexpr int RandomPassesRow = 3;
constexpr int ZeroWriteRow = 2;
constexpr int GutmannRow = 12;
constexpr int WipeMethodCount = 14;

void SetRandomPassCount(CWipeMethod &method, int passes);
