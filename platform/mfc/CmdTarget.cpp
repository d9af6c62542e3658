/*
 * Routes a command or notification to a handler by walking message maps from the object's own
 * class towards its bases. OnCmdMsg splits the code into message and code, finds the first
 * matching entry and either reports it or has call_entry run it.
 */
#include <afxwin.h>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP *CCmdTarget::GetThisMessageMap()
{
    // The null handler ends the entry scan and the null base getter ends the walk, so the search
    // stops at this map.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map{nullptr, entries};
    return &map;
}

const AFX_MSGMAP *CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

namespace {

// A notification's code travels in the low word beside WM_NOTIFY in the high word; the codes
// of commands and control notifications stand alone.
struct Route {
    UINT message;
    UINT code;
};

Route route_of(int nCode)
{
    auto code = static_cast<UINT>(nCode);
    if (code != CN_UPDATE_COMMAND_UI && HIWORD(code) == WM_NOTIFY)
        return {WM_NOTIFY, LOWORD(code)};
    return {WM_COMMAND, code};
}

bool entry_takes(const AFX_MSGMAP_ENTRY &entry, const Route &route, UINT nID)
{
    // Comparing low words lets negative codes match: -2 is 0xFFFFFFFE in an entry and arrives as
    // 0x004EFFFE, and both give 0xFFFE.
    UINT code = route.message == WM_NOTIFY ? LOWORD(entry.nCode) : entry.nCode;
    return entry.nMessage == route.message && code == route.code && nID >= entry.nID && nID <= entry.nLastID;
}

} // namespace

BOOL CCmdTarget::call_entry(const AFX_MSGMAP_ENTRY &entry, UINT message, UINT nID, void *pExtra)
{
    if (message != WM_NOTIFY) {
        AFX_CALL call{message, 0, 0, nID, pExtra, 0};
        return entry.pfn(this, call);
    }
    auto *notify = static_cast<AFX_NOTIFY *>(pExtra);
    // For WM_NOTIFY, pExtra must point to an AFX_NOTIFY. The handler starts from the caller's
    // result, which is overwritten afterwards even if it returns FALSE.
    AFX_CALL call{message, 0, reinterpret_cast<LPARAM>(notify->pNMHDR), nID, nullptr, *notify->pResult};
    BOOL handled = entry.pfn(this, call);
    *notify->pResult = call.lResult;
    return handled;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void *pExtra, void *pHandlerInfo)
{
    Route route = route_of(nCode);
    for (const AFX_MSGMAP *map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY *entry = map->lpEntries; entry->pfn; ++entry) {
            if (!entry_takes(*entry, route, nID))
                continue;
            // Only asked whether someone would handle it.
            if (pHandlerInfo)
                return TRUE;
            // The first match ends the search, even when its handler returns FALSE.
            return call_entry(*entry, route.message, nID, pExtra);
        }
    return FALSE;
}
