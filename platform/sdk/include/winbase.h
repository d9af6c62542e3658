// kernel32: memory, time, handles and file I/O.
#pragma once

#include "windef.h"
#include "winnt.h"

// Without this flag a heap block starts with whatever bytes it last held, so code that relies on
// zeroed fields has to pass it.
#define HEAP_ZERO_MEMORY 0x00000008

HANDLE WINAPI GetProcessHeap();
LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);

// Locking works on whole pages: two bytes across a page boundary lock both pages. Locks do not
// nest, so unlocking one buffer also unlocks a neighbour on the same page.
BOOL WINAPI VirtualLock(LPVOID lpAddress, SIZE_T dwSize);
// Clears memory in a way the compiler may not drop as a dead store.
inline PVOID SecureZeroMemory(PVOID ptr, SIZE_T cnt)
{
    // Writing through a volatile pointer makes each store a visible side effect, so the loop
    // survives even when the buffer is freed or goes out of scope right afterwards.
    volatile char *bytes = static_cast<volatile char *>(ptr);
    // The test uses the count before the decrement: cnt 3 clears bytes 0, 1 and 2, and cnt 0
    // writes nothing, although cnt itself then wraps to its largest value.
    while (cnt-- > 0)
        *bytes++ = 0;
    // The caller gets the start of the block back; bytes has moved past its end by now.
    return ptr;
}
BOOL WINAPI VirtualUnlock(LPVOID lpAddress, SIZE_T dwSize);

// The code belongs to the calling thread and a later call may overwrite it, so read it straight
// after the failure, before any cleanup.
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD dwErrCode);

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
// The conversion applies no time zone: a time from GetLocalTime gives a local stamp and one from
// GetSystemTime a UTC stamp, so the two must not be compared with each other.
BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME *lpSystemTime, LPFILETIME lpFileTime);
BOOL WINAPI FileTimeToSystemTime(const FILETIME *lpFileTime, LPSYSTEMTIME lpSystemTime);
// The millisecond count wraps after about 49.7 days. Subtracting as DWORD still gives the elapsed
// time: from 0xFFFFFF00 to 0x00000100 is 0x200, or 512 ms. Comparing two counts with < breaks at
// the wrap.
DWORD WINAPI GetTickCount();
void WINAPI Sleep(DWORD dwMilliseconds);
// nNumber * nNumerator / nDenominator, rounded; -1 on overflow or a zero denominator.
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);

// Has the same bits as WAIT_FAILED below; this one is a timeout passed in, the other a result
// handed back.
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED 0xFFFFFFFF

DWORD WINAPI GetCurrentProcessId();
DWORD WINAPI GetCurrentThreadId();

// A pseudo handle that means "the caller" wherever it is used; it needs no CloseHandle, and
// handing its value to another process does not name this one.
HANDLE WINAPI GetCurrentProcess();
HANDLE WINAPI GetCurrentThread();
DWORD WINAPI GetCurrentProcessId();
DWORD WINAPI GetCurrentThreadId();
BOOL WINAPI GetProcessTimes(HANDLE hProcess, LPFILETIME lpCreationTime, LPFILETIME lpExitTime,
                            LPFILETIME lpKernelTime, LPFILETIME lpUserTime);
BOOL WINAPI GetThreadTimes(HANDLE hThread, LPFILETIME lpCreationTime, LPFILETIME lpExitTime,
                           LPFILETIME lpKernelTime, LPFILETIME lpUserTime);

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPVOID lpOverlapped);
// At the end of a file a synchronous read succeeds with a count of 0, so a read loop must test the
// count as well as the return value.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPVOID lpOverlapped);
BOOL WINAPI CloseHandle(HANDLE hObject);
// Failure comes back as HFILE_ERROR, which in this unsigned result is the largest UINT; a test for
// a negative value never catches it. A count of 0 sets the file's end at the current position.
UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes);
UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes);

// CreateFileA dispositions.
#define CREATE_NEW 1
// Empties a file that already exists, where CREATE_NEW fails instead. The dispositions are
// alternatives, not bits to combine.
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_FLAG_WRITE_THROUGH 0x80000000
#define FILE_FLAG_OVERLAPPED 0x40000000
// Offsets and lengths must be multiples of the sector size, and the buffer must be aligned too:
// with 512-byte sectors, 1000 bytes of data go out as a 1024-byte write.
#define FILE_FLAG_NO_BUFFERING 0x20000000
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
// Needed to open a directory with CreateFileA.
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

// Compare with this before testing single attribute bits: all 32 bits are set, so a missing file
// would otherwise look like a directory, read-only and hidden at once.
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))

#define DDD_RAW_TARGET_PATH 0x00000001
#define DDD_REMOVE_DEFINITION 0x00000002
// Qualifies DDD_REMOVE_DEFINITION: the mapping goes only if its target equals the given one in
// full, which keeps a newer definition of the same name from being removed.
#define DDD_EXACT_MATCH_ON_REMOVE 0x00000004
#define DDD_NO_BROADCAST_SYSTEM 0x00000008

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Mutexes: a named one is the session's, an unnamed one the process's.
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS 0x001F0001
// If the name exists already, the call still succeeds with a handle to that mutex, bInitialOwner
// is ignored, and only GetLastError (ERROR_ALREADY_EXISTS) tells the cases apart.
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
HANDLE WINAPI OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// Only the owning thread can release, once for each time it acquired the mutex.
BOOL WINAPI ReleaseMutex(HANDLE hMutex);

// Waiting for objects (the process's unnamed mutexes).
#define WAIT_ABANDONED 0x00000080L
// Base for WaitForMultipleObjects: 0x82 means the mutex at index 2 was abandoned. The waiter does
// own it then and must release it, but the data it guards may be half updated.
#define WAIT_ABANDONED_0 WAIT_ABANDONED
#ifndef MAXIMUM_WAIT_OBJECTS
#define MAXIMUM_WAIT_OBJECTS 64
#endif
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE *lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

// Natural alignment, as Windows lays it out: 318 bytes of fields padded to a multiple of four.
typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    // The size is split, high half first: high 1 and low 0x10 make 4294967312 bytes. Widen the
    // high half to 64 bits before shifting it.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    // Room for an 8.3 name, 12 characters with the dot, and its terminator.
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
static_assert(sizeof(WIN32_FIND_DATAA) == 320);
// 4 bytes of attributes, three 8-byte times and four DWORDs make 44. This holds only while
// FILETIME is aligned to 4; an 8-byte alignment would push the name to 48.
static_assert(offsetof(WIN32_FIND_DATAA, cFileName) == 44);

// Failure is INVALID_HANDLE_VALUE, not null, so a null test misses it.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                             DWORD dwMoveMethod);
BOOL WINAPI FlushFileBuffers(HANDLE hFile);
// Cuts or extends the file at the current file pointer, so SetFilePointerEx has to come first.
BOOL WINAPI SetEndOfFile(HANDLE hFile);
BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
BOOL WINAPI DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                            LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                            LPVOID lpOverlapped);

BOOL WINAPI DefineDosDeviceA(DWORD dwFlags, LPCSTR lpDeviceName, LPCSTR lpTargetPath);
DWORD WINAPI QueryDosDeviceA(LPCSTR lpDeviceName, LPSTR lpTargetPath, DWORD ucchMax);
// Bit 0 stands for A:, so 0x0C means C: and D:.
DWORD WINAPI GetLogicalDrives();
DWORD WINAPI GetLogicalDriveStringsA(DWORD nBufferLength, LPSTR lpBuffer);
UINT WINAPI GetDriveTypeA(LPCSTR lpRootPathName);
BOOL WINAPI GetVolumeInformationA(LPCSTR lpRootPathName, LPSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                                  LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                                  LPDWORD lpFileSystemFlags, LPSTR lpFileSystemNameBuffer, DWORD nFileSystemNameSize);
BOOL WINAPI SetVolumeLabelA(LPCSTR lpRootPathName, LPCSTR lpVolumeName);
BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes);

// Modules: the system's own libraries that the layer builds in, found by name.
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
// Takes no reference on the module, so its result must not be passed to FreeLibrary; only
// LoadLibraryA is paired with that.
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL WINAPI FreeLibrary(HMODULE hLibModule);

// Resources of a module (NULL: the program's own), found by type and name: a number given by
// MAKEINTRESOURCE (winuser.h), a text, or "#123" for the number 123.
typedef BOOL(CALLBACK *ENUMRESNAMEPROCA)(HMODULE hModule, LPCSTR lpType, LPSTR lpName, LONG_PTR lParam);
HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
// Type comes before name here, the reverse of FindResourceA. Both are LPCSTR, so the compiler does
// not notice a swap.
HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage);
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID WINAPI LockResource(HGLOBAL hResData);
// Takes the HRSRC from the find call, not the HGLOBAL from LoadResource; the data has no
// terminator of its own, so this size is its bound.
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL WINAPI FreeResource(HGLOBAL hResData);
BOOL WINAPI EnumResourceNamesA(HMODULE hModule, LPCSTR lpType, ENUMRESNAMEPROCA lpEnumFunc, LONG_PTR lParam);

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
// The first match is already in the record on return, so loops process it before calling
// FindNextFileA. Failure is INVALID_HANDLE_VALUE, and the handle is closed with FindClose, not
// CloseHandle.
HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR *lpFilePart);
BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL WINAPI FindClose(HANDLE hFindFile);
BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
#define MOVEFILE_REPLACE_EXISTING 0x00000001
BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
LPSTR WINAPI GetCommandLineA();
DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
// Takes the buffer first and the size second, the other way round from GetCurrentDirectoryA.
UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);

// Thread priorities and creation flags.
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define CREATE_SUSPENDED 0x00000004

// Processes this process started: waiting for one to end and reading its exit code.
#define STILL_ACTIVE 259
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// A process that is still running reports STILL_ACTIVE, but one may also exit with 259, so wait
// for the handle before trusting the code.
BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);

// Global memory: the blocks that carry data between programs and objects (CF_HDROP among them).
#define GMEM_FIXED 0x0000
// The allocation yields a handle, not an address: GlobalLock gives the pointer, and GlobalUnlock
// must balance it. With GMEM_FIXED the handle is itself the pointer.
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
LPVOID WINAPI GlobalLock(HGLOBAL hMem);
BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
// Null means success; on failure the handle itself comes back.
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
// The version in one number, and the end of the process.
DWORD WINAPI GetVersion();
// Does not unwind the caller's stack, so destructors of its local objects do not run.
[[noreturn]] void WINAPI ExitProcess(UINT uExitCode);

// The volume's geometry and the short form of a path (the raw-volume scrubbers).
BOOL WINAPI GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                              LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters);
DWORD WINAPI GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer);
// Virtual memory: whole pages, mapped below 4 GiB so that a 32-bit address names them (VWIN32's records).
#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
// Used alone, with dwSize 0 and the exact address VirtualAlloc returned; a block cannot be
// released in part.
#define MEM_RELEASE 0x00008000
#define PAGE_READWRITE 0x04
LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);
// The volume's information in UTF-16, and console control handlers (kept; no console event comes here).
BOOL WINAPI GetVolumeInformationW(LPCWSTR lpRootPathName, LPWSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                                  LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                                  LPDWORD lpFileSystemFlags, LPWSTR lpFileSystemNameBuffer, DWORD nFileSystemNameSize);
#define CTRL_C_EVENT 0
#define CTRL_BREAK_EVENT 1
#define CTRL_CLOSE_EVENT 2
#define CTRL_LOGOFF_EVENT 5
#define CTRL_SHUTDOWN_EVENT 6
typedef BOOL(WINAPI *PHANDLER_ROUTINE)(DWORD dwCtrlType);
BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE HandlerRoutine, BOOL Add);
// advapi32's security calls: the process token and its privileges, identifiers, access lists,
// security descriptors and the security of files.
BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle);
BOOL WINAPI LookupPrivilegeValueA(LPCSTR lpSystemName, LPCSTR lpName, PLUID lpLuid);
BOOL WINAPI LookupPrivilegeNameA(LPCSTR lpSystemName, PLUID lpLuid, LPSTR lpName, LPDWORD cchName);
// Returns TRUE even when the token lacks a requested privilege; GetLastError then gives
// ERROR_NOT_ALL_ASSIGNED, so check it after success too.
BOOL WINAPI AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges, PTOKEN_PRIVILEGES NewState,
                                  DWORD BufferLength, PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength);
BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength);
BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                                     DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                                     DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                                     DWORD nSubAuthority6, DWORD nSubAuthority7, PSID *pSid);
// Pairs with AllocateAndInitializeSid and returns null on success.
PVOID WINAPI FreeSid(PSID pSid);
BOOL WINAPI IsValidSid(PSID pSid);
DWORD WINAPI GetLengthSid(PSID pSid);
BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2);
BOOL WINAPI CopySid(DWORD nDestinationSidLength, PSID pDestinationSid, PSID pSourceSid);
// The length must cover every entry to be added. For one allow entry with a 16-byte identifier: 8
// for the header, 12 for the entry less its 4-byte SidStart, plus 16, which is 32.
BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision);
BOOL WINAPI IsValidAcl(PACL pAcl);
BOOL WINAPI AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid);
BOOL WINAPI AddAccessAllowedAceEx(PACL pAcl, DWORD dwAceRevision, DWORD AceFlags, DWORD AccessMask, PSID pSid);
BOOL WINAPI GetAce(PACL pAcl, DWORD dwAceIndex, LPVOID *pAce);
// Starts an absolute descriptor, which holds pointers: the owner, group and list set below must
// outlive it, or be copied in with MakeSelfRelativeSD.
BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision);
BOOL WINAPI IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor);
DWORD WINAPI GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR pSecurityDescriptor);
BOOL WINAPI GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         PSECURITY_DESCRIPTOR_CONTROL pControl, LPDWORD lpdwRevision);
BOOL WINAPI SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pOwner, BOOL bOwnerDefaulted);
BOOL WINAPI SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pGroup, BOOL bGroupDefaulted);
// A present but null list grants everyone full access, whereas a list without entries grants
// nobody any.
BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL pDacl,
                                      BOOL bDaclDefaulted);
BOOL WINAPI GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID *pOwner,
                                       LPBOOL lpbOwnerDefaulted);
BOOL WINAPI GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID *pGroup,
                                       LPBOOL lpbGroupDefaulted);
// The list returned points into the descriptor and is not freed separately; it means something
// only when lpbDaclPresent comes back TRUE.
BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, LPBOOL lpbDaclPresent, PACL *pDacl,
                                      LPBOOL lpbDaclDefaulted);
BOOL WINAPI MakeSelfRelativeSD(PSECURITY_DESCRIPTOR pAbsoluteSecurityDescriptor,
                               PSECURITY_DESCRIPTOR pSelfRelativeSecurityDescriptor, LPDWORD lpdwBufferLength);
BOOL WINAPI SetFileSecurityA(LPCSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                             PSECURITY_DESCRIPTOR pSecurityDescriptor);
BOOL WINAPI GetFileSecurityA(LPCSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                             PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength, LPDWORD lpnLengthNeeded);
