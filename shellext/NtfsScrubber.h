// Blanks the free MFT records the engine's wipe names leave on an NTFS volume.
#pragma once

#include <afxwin.h>

#include "shellext/NtfsScrubberRecord.h"
#include "shellext/RawVolumeNtdll.h"

class CMftScrubber {
public:
    CMftScrubber();
    virtual ~CMftScrubber();
    CMftScrubber(const CMftScrubber &) = delete;
    CMftScrubber &operator=(const CMftScrubber &) = delete;

    enum { MFT_SCRUB_FAILED = 0, MFT_SCRUB_DONE = 1, MFT_SCRUB_LOCK_REFUSED = 2 };
    // The whole scrub of the volume DriveLetter. The records are read and rewritten only while the
    // volume is locked; a refused lock writes nothing.
    int ScrubMft(char DriveLetter);

    // Records blanked by the last ScrubMft.
    DWORD BlankedRecords() const { return m_BlankedRecords; }

private:
    DWORD m_BlankedRecords = 0;
};
