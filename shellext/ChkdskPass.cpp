#include "ChkdskPass.h"

#include <afxwin.h>

namespace {

const DWORD kVolumeTextChars = 2048;

// Loaded once: fmifs.dll stays in the process after the first pass.
PFMIFS_CHKDSK s_pChkdsk = NULL;
BOOL s_bConsoleHandlerSet = FALSE;
// Set by the callback when the checker reports a successful end; cleared at the start of every
// run, so that one run's success never answers for a later run. The checker calls back on the
// caller's thread while Chkdsk runs.
BOOL s_bChkdskDone = FALSE;

BOOL LoadChkdsk()
{
    if (s_pChkdsk)
        return TRUE;
    HMODULE hFmifs = LoadLibraryA("fmifs.dll");
    if (!hFmifs)
        return FALSE;
    s_pChkdsk = reinterpret_cast<PFMIFS_CHKDSK>(reinterpret_cast<void (*)()>(GetProcAddress(hFmifs, "Chkdsk")));
    return s_pChkdsk != NULL;
}

void TellFailure(CHKDSK_TELL pfnTell, void *pContext, const CString &text)
{
    if (pfnTell)
        pfnTell(pContext, text, MB_ICONERROR);
    else
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

void TellQueryFailure(CHKDSK_TELL pfnTell, void *pContext, DWORD dwError)
{
    CString text;
    text.Format("Could not query volume\n\nError %u", dwError);
    TellFailure(pfnTell, pContext, text);
}

} // namespace

BOOLEAN WINAPI ChkdskCallback(FMIFS_PACKET_TYPE command, ULONG, PVOID argument)
{
    if (command == FmIfsFinished && argument && *static_cast<const BYTE *>(argument) == 1)
        s_bChkdskDone = TRUE;
    return TRUE;
}

BOOL WINAPI ChkdskConsoleHandler(DWORD)
{
    return TRUE;
}

int RunChkdsk(const char *pDriveLetter, CHKDSK_TELL pfnTell, void *pContext)
{
    if (!LoadChkdsk()) {
        TellFailure(pfnTell, pContext, "Could not located FMIFS entry points.\n\n");
        return -1;
    }
    const WCHAR letter = static_cast<WCHAR>(static_cast<unsigned char>(*pDriveLetter));
    WCHAR root[] = {letter, u':', u'\\', 0};
    WCHAR label[kVolumeTextChars] = {};
    WCHAR fileSystem[kVolumeTextChars] = {};
    DWORD serial = 0, maxComponent = 0, flags = 0;
    if (!GetVolumeInformationW(root, label, kVolumeTextChars, &serial, &maxComponent, &flags, fileSystem,
                               kVolumeTextChars)) {
        TellQueryFailure(pfnTell, pContext, GetLastError());
        return -1;
    }
    if (!s_bConsoleHandlerSet)
        s_bConsoleHandlerSet = SetConsoleCtrlHandler(ChkdskConsoleHandler, TRUE);
    s_bChkdskDone = FALSE;
    WCHAR drive[] = {letter, u':', 0};
    s_pChkdsk(drive, fileSystem, TRUE, FALSE, FALSE, FALSE, NULL, NULL, ChkdskCallback);
    return s_bChkdskDone ? -1 : 0;
}
