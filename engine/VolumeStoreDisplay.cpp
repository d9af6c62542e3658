#include "engine/VolumeStore.h"

#include <shlwapi.h>

typedef std::lock_guard<std::recursive_mutex> StoreLock;

static CString CompactPath(const CString &path, int width)
{
    CString shortened;
    if (!PathCompactPathExA(shortened.GetBuffer(width), path, static_cast<UINT>(width), 0))
        shortened.Empty();
    shortened.ReleaseBuffer();
    return shortened;
}

// Two long paths may shorten to the same text; the text then names no volume, so that a command
// never reaches a volume other than the one the user saw.
CString CVolumeStore::FindFullPath(LPCSTR shownText, int width) const
{
    StoreLock lock(m_Lock);
    CString found;
    int matches = 0;
    for (INT_PTR i = 0; i < m_Paths.GetSize(); i++) {
        const CString &path = m_Paths[i];
        CString shown = path.GetLength() >= width ? CompactPath(path, width) : path;
        if (shown.Collate(shownText) == 0) {
            found = path;
            matches++;
        }
    }
    return matches == 1 ? found : CString(shownText);
}
