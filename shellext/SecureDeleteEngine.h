// One secure deletion of the items the user chose in the shell: every file (its main data and
// each named stream) overwritten with the chosen wipe method, renamed to meaningless names on
// volumes that keep names in records, deleted, and the folders removed bottom-up, on a worker
// thread of the engine's own.
#pragma once

#include "shellext/SecureDeleteEngineGate.h"
#include "shellext/SecureDeleteEngineProgress.h"
#include "shellext/WipeMethod.h"

#include <afxcoll.h>
#include <afxwin.h>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

// What PrepareItem changed on an item, so that an item that is not deleted gets it back.
struct CPreparedItem {
    CString path;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    BOOL attributesChanged = FALSE;
    std::vector<BYTE> security; // owner and DACL as they were, self-relative
    BOOL securityChanged = FALSE;
};

// One named data stream: its name as the system lists it (":name:$DATA") and its size.
struct StreamEntry {
    CString name;
    ULONGLONG size = 0;
};

class CSecureDeleteEngine {
public:
    static constexpr DWORD CounterLimit = 1u << 30;

    CSecureDeleteEngine();
    // Stops a worker that still runs and waits for it: an engine is never freed under its worker.
    virtual ~CSecureDeleteEngine();
    CSecureDeleteEngine(const CSecureDeleteEngine &) = delete;
    CSecureDeleteEngine &operator=(const CSecureDeleteEngine &) = delete;

    // The method row the next StartDelete uses (row 2, Zero Write, unless set), and the count of
    // passes of the random-passes row.
    void SetWipeMethod(int row, int passCount = 1);
    // Checks the first item's folder can be written, counts the selection and starts the
    // worker; FALSE (with the user told why) when nothing was started.
    BOOL StartDelete(const CStringArray &selection, CDeleteProgress *progress);
    // Cancel's question holds the worker at its next check; Resume lets it go on.
    void PauseDelete();
    void ResumeDelete();
    // Asks the worker to stop at its next check and waits for it to end. It leaves every item
    // not yet started as it was.
    void StopDelete();
    void WaitForWorker();
    BOOL IsFinished() const;

    LONGLONG GetStartTime() const { return m_startTime; }
    // Valid once the worker has ended.
    const CStringArray &GetResultList() const { return m_resultList; }
    ULONGLONG GetTotalBytes() const { return m_totalBytes; }
    int GetFileCount() const { return m_fileCount; }
    const CString &GetMethodTitle() const { return m_methodTitle; }

    // The worker's body and its steps.
    void RunDelete();
    BOOL WipeFileList(const CStringArray &files);
    BOOL WipeFile(const CString &path);
    BOOL WipeFolder(const CString &folder);
    ULONGLONG CountItems(const CStringArray &items);
    BOOL PrepareItem(const CString &path, CPreparedItem &prepared);
    // The file's named streams on NTFS (none elsewhere); FALSE when they could not all be listed.
    BOOL ListStreams(const CString &path, std::vector<StreamEntry> &streams);
    void RestoreItem(const CPreparedItem &prepared);
    CString RandomRename(const CString &path, BOOL keepContents);
    CString CounterRename(const CString &path);
    BOOL DeleteWipedFile(const CString &path);
    void AddResult(const CString &text);

    // The counter name's six base-32 digits for `counter`, least significant first.
    static CString CounterDigits(DWORD counter);
    // A random name of the shape of `name`: as long, with the '.' where its extension starts.
    CString RandomNameLike(const CString &name);
    CString RandomShortName();

private:
    BOOL WipeStream(const CString &path, ULONGLONG size, CDeleteProgress *progress);
    BOOL IsFatVolume() const;
    BOOL VolumeKeepsSecurity() const;
    BOOL KeepsNamesInRecords() const;
    BOOL ProbeFolderWritable(const CString &firstPath);
    void CountItem(const CString &path, BOOL isFolder, ULONGLONG size);
    void ShowFileCount();
    void ScrubVolume(const CString &targetFolder, char driveLetter);
    BOOL RemoveWipedFolder(const CString &folder, const CString &finalPath);
    void RemoveScrubbedFolders();
    void CloseVolumeScrub();
    void FinishRun();
    char RandomLetter();
    // A box for the user: through the progress window while a run has one, since the worker
    // must not make windows; on the caller's thread otherwise.
    void TellUser(const CString &text, UINT icon = MB_ICONEXCLAMATION);
    // The Chkdsk pass's teller: its failure texts take the same way as the engine's own.
    static void TellUserFor(void *pEngine, const CString &text, UINT icon);

    DWORD m_renameCounter = 0;
    CString m_methodTitle;
    ULONGLONG m_totalBytes = 0;
    CStringArray m_workList;
    CStringArray m_resultList;
    CStringArray m_scrubbedFolders; // wiped FAT folders the scrub removes, deepest first
    int m_activeMethodIndex = ZeroWriteRow;
    std::vector<std::unique_ptr<CWipeMethod>> m_methods;
    CDeleteProgress *m_progress = nullptr;
    std::unique_ptr<CWinThread> m_thread;
    int m_passCount = 1;
    CString m_fileSystemName;
    DWORD m_fileSystemFlags = 0;
    LONGLONG m_startTime = 0;
    int m_filesDone = 0;
    int m_fileCount = 0;

    CWipeGate m_gate;
    CWipeWriter m_writer;
    std::mt19937 m_nameRandom;
    std::atomic<bool> m_finished{false};
};
