// The disk checker run over an NTFS volume at the end of a secure delete: the MFT records the
// scrubber blanked in place carry no update sequence, and the checker's repair puts the volume
// right again.
#pragma once

#include <afxwin.h>
#include <fmifs.h>
#include <windows.h>

// Where the pass's failure texts go: the engine's worker hands its own teller, since a worker
// makes no windows; without one they are shown on the caller's thread.
typedef void (*CHKDSK_TELL)(void *pContext, const CString &text, UINT icon);

// Runs the system's checker with repair on the drive whose letter `pDriveLetter` points at.
// -1 when the checker reported a successful end, or when the pass could not start; 0 when the
// checker ran without reporting success. The engine goes on whatever it returns.
int RunChkdsk(const char *pDriveLetter, CHKDSK_TELL pfnTell = NULL, void *pContext = NULL);

// The checker's callback: the end report (command 11) with a success value of 1 marks this
// run done. Always TRUE, so the checker never stops early.
BOOLEAN WINAPI ChkdskCallback(FMIFS_PACKET_TYPE command, ULONG subAction, PVOID argument);

// The console control handler registered for the checker's run: every event is taken as
// handled, so a console event cannot end the process in the middle of a repair.
BOOL WINAPI ChkdskConsoleHandler(DWORD ctrlType);
