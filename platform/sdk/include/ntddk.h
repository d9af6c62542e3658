// The kernel API drivers call: pool, dispatcher objects, threads, the I/O manager and the Zw file calls.
#pragma once

#include "ntdef.h"
#include "devioctl.h"

#include <cstring>

// ---------------------------------------------------------------------------------------------
// Processor levels, modes and priorities

typedef UCHAR KIRQL, *PKIRQL;
typedef CCHAR KPROCESSOR_MODE;
// The lock is one pointer-sized word in the caller's own memory. It must be initialized before
// first use and must outlive its last holder.
typedef ULONG_PTR KSPIN_LOCK, *PKSPIN_LOCK;
typedef LONG KPRIORITY;

// The levels are ordered: code at one level is not preempted by work of the same or a lower level
// on that processor. A blocking wait needs a level below DISPATCH_LEVEL, since the scheduler
// itself runs there.
#define PASSIVE_LEVEL 0
#define APC_LEVEL 1
#define DISPATCH_LEVEL 2

// Priorities run from 0 to 31; those from 16 up are the realtime band, which the scheduler does
// not decay.
#define LOW_PRIORITY 0
#define LOW_REALTIME_PRIORITY 16
#define HIGH_PRIORITY 31

// A power of two, so masking splits an address: 0x12345 is page 0x12000 and offset 0x345. An MDL
// stores exactly these two parts in StartVa and ByteOffset.
#define PAGE_SIZE 0x1000

// The first two values are what a KPROCESSOR_MODE byte holds; MaximumMode is their count and not a
// mode.
enum _MODE { KernelMode = 0, UserMode = 1, MaximumMode };

// Numbered without gaps from 0, so WrExecutive is 7. The reason describes a wait to whoever
// inspects the thread and does not change how the wait ends.
typedef enum _KWAIT_REASON {
    Executive = 0,
    FreePage,
    PageIn,
    PoolAllocation,
    DelayExecution,
    Suspended,
    UserRequest,
    WrExecutive,
} KWAIT_REASON;

typedef enum _WAIT_TYPE { WaitAll = 0, WaitAny = 1 } WAIT_TYPE;
// A notification event stays signalled until someone clears it and releases every waiter; a
// synchronization event releases one waiter and resets itself. The two values equal the dispatcher
// type bytes for events, 0 and 1.
typedef enum _EVENT_TYPE { NotificationEvent = 0, SynchronizationEvent = 1 } EVENT_TYPE;

// Control does not come back, so code after a call is unreachable and no cleanup there will run.
[[noreturn]] void KeBugCheckEx(ULONG BugCheckCode, ULONG_PTR P1, ULONG_PTR P2, ULONG_PTR P3, ULONG_PTR P4);

// ---------------------------------------------------------------------------------------------
// Pool

typedef enum _POOL_TYPE {
    // The values combine as bits: 1 selects paged memory and 4 asks for cache alignment, so
    // PagedPoolCacheAligned is 4 + 1 = 5. Paged memory must not be touched at DISPATCH_LEVEL or
    // above, where a page fault cannot be served.
    NonPagedPool = 0,
    PagedPool = 1,
    NonPagedPoolMustSucceed = 2,
    NonPagedPoolCacheAligned = 4,
    PagedPoolCacheAligned = 5,
} POOL_TYPE;

// The block belongs to the caller until it is freed. Test the result for NULL before use; the tag
// marks the block so that its owner can be found.
PVOID ExAllocatePoolWithTag(POOL_TYPE PoolType, SIZE_T NumberOfBytes, ULONG Tag);
PVOID ExAllocatePool(POOL_TYPE PoolType, SIZE_T NumberOfBytes);
void ExFreePoolWithTag(PVOID P, ULONG Tag);
void ExFreePool(PVOID P);

// ---------------------------------------------------------------------------------------------
// Dispatcher objects

// The Type byte of a dispatcher header.
#define EventNotificationObject 0
#define EventSynchronizationObject 1
#define MutantObject 2
#define ProcessObject 3
#define SemaphoreObject 5
#define ThreadObject 6

// Every waitable object begins with this header. That is why the wait calls can take a bare PVOID
// and learn from the Type byte what they were given, and why Header must stay the first member of
// events, semaphores and mutants.
typedef struct _DISPATCHER_HEADER {
    UCHAR Type;
    UCHAR Absolute;
    UCHAR Size;
    UCHAR Inserted;
    // Above zero means signalled. For a semaphore it is the number of units left; for a mutex 1
    // means free, and each acquisition by the owner takes it one lower.
    LONG SignalState;
    // Head of the list of wait blocks, one for each wait in progress on this object. An object
    // must not be freed while this list has entries.
    LIST_ENTRY WaitListHead;
} DISPATCHER_HEADER;

typedef struct _KEVENT {
    DISPATCHER_HEADER Header;
} KEVENT, *PKEVENT, *PRKEVENT;

typedef struct _KSEMAPHORE {
    DISPATCHER_HEADER Header;
    // The highest count a release may reach; the current count is kept in Header.SignalState.
    LONG Limit;
} KSEMAPHORE, *PKSEMAPHORE, *PRKSEMAPHORE;

// Threads and processes are opaque here: drivers pass these pointers on and do not read through
// them.
typedef struct _KTHREAD *PKTHREAD, *PRKTHREAD;
typedef struct _ETHREAD *PETHREAD;
typedef struct _EPROCESS *PEPROCESS;

// One record serves under both the mutant and the mutex names. Unlike an event it has an owner, so
// the thread that acquired it must be the one to release it, once for every acquisition.
typedef struct _KMUTANT {
    DISPATCHER_HEADER Header;
    LIST_ENTRY MutantListEntry;
    PKTHREAD OwnerThread;
    BOOLEAN Abandoned;
    UCHAR ApcDisable;
} KMUTANT, *PKMUTANT, *PRKMUTANT, KMUTEX, *PKMUTEX, *PRKMUTEX;

// A thread has room for three wait blocks of its own. To wait for more objects, up to 64, the
// caller supplies WaitBlockArray, which must remain valid until the wait returns.
#define THREAD_WAIT_OBJECTS 3
#define MAXIMUM_WAIT_OBJECTS 64

// Links one waiting thread to one object. WaitListEntry is on the object's list, while
// NextWaitBlock chains the blocks of the same wait, so waking the thread for one object can unlink
// it from the others.
typedef struct _KWAIT_BLOCK {
    LIST_ENTRY WaitListEntry;
    PVOID Thread;
    PVOID Object;
    struct _KWAIT_BLOCK *NextWaitBlock;
    // Identifies the object's place in the wait, which is how a wait for any of several objects
    // can report the one that satisfied it.
    USHORT WaitKey;
    USHORT WaitType;
} KWAIT_BLOCK, *PKWAIT_BLOCK;

void KeInitializeEvent(PRKEVENT Event, EVENT_TYPE Type, BOOLEAN State);
// Returns the state before the call, so a nonzero result means the event was already signalled.
// Pass TRUE for Wait only when a wait call follows at once.
LONG KeSetEvent(PRKEVENT Event, KPRIORITY Increment, BOOLEAN Wait);
// Clears the event without reporting the earlier state; KeResetEvent does the same and returns it.
void KeClearEvent(PRKEVENT Event);
LONG KeResetEvent(PRKEVENT Event);
LONG KeReadStateEvent(PRKEVENT Event);

void KeInitializeMutex(PRKMUTEX Mutex, ULONG Level);
LONG KeReleaseMutex(PRKMUTEX Mutex, BOOLEAN Wait);
LONG KeReadStateMutex(PRKMUTEX Mutex);

// Count is the number of units available at the start and must not exceed Limit. With a count of
// 0, the first waiter blocks until someone releases.
void KeInitializeSemaphore(PRKSEMAPHORE Semaphore, LONG Count, LONG Limit);
// Adjustment is the number of units returned at once, so releasing 3 can satisfy three waiters.
LONG KeReleaseSemaphore(PRKSEMAPHORE Semaphore, KPRIORITY Increment, LONG Adjustment, BOOLEAN Wait);
LONG KeReadStateSemaphore(PRKSEMAPHORE Semaphore);

// Timeouts are in 100 ns units: negative relative to now, positive absolute system time, NULL forever.
NTSTATUS KeWaitForSingleObject(PVOID Object, KWAIT_REASON WaitReason, KPROCESSOR_MODE WaitMode,
                               BOOLEAN Alertable, PLARGE_INTEGER Timeout);
// Count is the number of pointers in Object. With WaitAny a successful result is STATUS_WAIT_0
// plus an index: if the third object ends the wait, the result is STATUS_WAIT_0 + 2.
NTSTATUS KeWaitForMultipleObjects(ULONG Count, PVOID Object[], WAIT_TYPE WaitType, KWAIT_REASON WaitReason,
                                  KPROCESSOR_MODE WaitMode, BOOLEAN Alertable, PLARGE_INTEGER Timeout,
                                  PKWAIT_BLOCK WaitBlockArray);
// A mutex begins with a dispatcher header like the other objects, so the general wait serves it
// unchanged.
#define KeWaitForMutexObject KeWaitForSingleObject
// Interval uses the units of the wait timeouts: a pause of 10 ms from now is -100000.
NTSTATUS KeDelayExecutionThread(KPROCESSOR_MODE WaitMode, BOOLEAN Alertable, PLARGE_INTEGER Interval);

// ---------------------------------------------------------------------------------------------
// Spin locks, interlocked lists, time

void KeInitializeSpinLock(PKSPIN_LOCK SpinLock);
// Stores the level the processor had before the lock. Keep it in a local variable: another
// processor spinning for the same lock would overwrite a shared one.
void KeAcquireSpinLock(PKSPIN_LOCK SpinLock, PKIRQL OldIrql);
// NewIrql must be the level that the matching acquire stored, or the processor continues at the
// wrong one.
void KeReleaseSpinLock(PKSPIN_LOCK SpinLock, KIRQL NewIrql);
KIRQL KeGetCurrentIrql();

// Returns the entry that was first before the insertion, or NULL if the list was empty, which
// tells the caller whether a consumer needs waking. Each access to the list must go through the
// same lock.
PLIST_ENTRY ExInterlockedInsertTailList(PLIST_ENTRY ListHead, PLIST_ENTRY ListEntry, PKSPIN_LOCK Lock);
PLIST_ENTRY ExInterlockedInsertHeadList(PLIST_ENTRY ListHead, PLIST_ENTRY ListEntry, PKSPIN_LOCK Lock);
// Gives NULL for an empty list, so the caller must not convert the result to its containing record
// before testing it.
PLIST_ENTRY ExInterlockedRemoveHeadList(PLIST_ENTRY ListHead, PKSPIN_LOCK Lock);

// Full barriers, as on the processors the system runs on.
inline LONG InterlockedIncrement(LONG volatile *Addend)
{
    // Returns the value after the addition: a counter at 0 gives 1. Use this result and not a
    // second read of the counter, which another thread may have changed by then.
    return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}

inline LONG InterlockedDecrement(LONG volatile *Addend)
{
    // Returns the value after the subtraction. When two holders drop a count of 2, one receives 1
    // and the other 0, so just one of them sees that it was the last and may clean up.
    return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}

void KeQueryTickCount(PLARGE_INTEGER CurrentCount);
// The length of a tick in 100 ns units. Multiply a tick count by it to get time: 64 ticks of
// 156250 units make 10000000, which is one second.
ULONG KeQueryTimeIncrement();
void KeQuerySystemTime(PLARGE_INTEGER CurrentTime);
// Counts from system start and does not follow changes to the clock, so intervals are measured
// with it and not with the system time.
ULONGLONG KeQueryInterruptTime();

// ---------------------------------------------------------------------------------------------
// Threads

typedef void (*PKSTART_ROUTINE)(PVOID StartContext);

// Both members are identifiers in the form of handles. They are not open handles and must not be
// closed.
typedef struct _CLIENT_ID {
    HANDLE UniqueProcess;
    HANDLE UniqueThread;
} CLIENT_ID, *PCLIENT_ID;

// The low ten bits are the thread-specific rights; with the standard rights and SYNCHRONIZE the
// mask comes to 0x1F03FF.
#define THREAD_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0x3FF)

// The new thread may run before this call returns, so whatever StartContext points at must be
// ready beforehand and live as long as the thread uses it. The returned handle has to be closed
// with ZwClose; closing it does not end the thread.
NTSTATUS PsCreateSystemThread(PHANDLE ThreadHandle, ULONG DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes,
                              HANDLE ProcessHandle, PCLIENT_ID ClientId, PKSTART_ROUTINE StartRoutine,
                              PVOID StartContext);
// The status becomes the thread's exit status. Despite the return type nothing is returned to the
// caller, so locks and memory must be given up before the call.
[[noreturn]] NTSTATUS PsTerminateSystemThread(NTSTATUS ExitStatus);
// The pointer carries no reference of its own. To keep it beyond the thread's own run, take one
// with ObReferenceObject.
PKTHREAD KeGetCurrentThread();
PETHREAD PsGetCurrentThread();
KPRIORITY KeSetPriorityThread(PKTHREAD Thread, KPRIORITY Priority);
KPRIORITY KeQueryPriorityThread(PKTHREAD Thread);

// ---------------------------------------------------------------------------------------------
// Objects and handles

typedef struct _OBJECT_TYPE *POBJECT_TYPE;
// These are pointers to the type pointers, so a caller passes *IoFileObjectType where
// ObReferenceObjectByHandle expects an object type.
extern POBJECT_TYPE *IoFileObjectType;
extern POBJECT_TYPE *IoDeviceObjectType;
extern POBJECT_TYPE *IoDriverObjectType;
extern POBJECT_TYPE *PsThreadType;

typedef struct _OBJECT_HANDLE_INFORMATION {
    ULONG HandleAttributes;
    ACCESS_MASK GrantedAccess;
} OBJECT_HANDLE_INFORMATION, *POBJECT_HANDLE_INFORMATION;

// Checks the handle's type and granted access, then returns the object with one reference added.
// The caller drops it with ObDereferenceObject, after which the pointer must not be used; closing
// the handle does not drop it.
NTSTATUS ObReferenceObjectByHandle(HANDLE Handle, ACCESS_MASK DesiredAccess, POBJECT_TYPE ObjectType,
                                   KPROCESSOR_MODE AccessMode, PVOID *Object,
                                   POBJECT_HANDLE_INFORMATION HandleInformation);
NTSTATUS ObReferenceObjectByPointer(PVOID Object, ACCESS_MASK DesiredAccess, POBJECT_TYPE ObjectType,
                                    KPROCESSOR_MODE AccessMode);
// Each reference needs one matching dereference. Releasing the last one can destroy the object, so
// the pointer is dead to the caller from then on.
LONG_PTR ObfReferenceObject(PVOID Object);
LONG_PTR ObfDereferenceObject(PVOID Object);
#define ObReferenceObject(Object) ObfReferenceObject(Object)
#define ObDereferenceObject(Object) ObfDereferenceObject(Object)
NTSTATUS ZwClose(HANDLE Handle);

// ---------------------------------------------------------------------------------------------
// Counted strings

void RtlInitUnicodeString(PUNICODE_STRING DestinationString, PCWSTR SourceString);
// Like RtlInitUnicodeString it points the counted string at the source characters and copies
// nothing, so the source must outlive the string. Such a string must not be passed to the RtlFree
// calls.
void RtlInitAnsiString(PANSI_STRING DestinationString, PCSZ SourceString);
// The destination's MaximumLength bounds the copy, so a longer source is cut short, and the void
// result does not say so. Compare lengths first where truncation matters.
void RtlCopyUnicodeString(PUNICODE_STRING DestinationString, PCUNICODE_STRING SourceString);
// The destination must already have a buffer with room for both parts. If it has not, the call
// fails and leaves the string as it was, so check the status.
NTSTATUS RtlAppendUnicodeStringToString(PUNICODE_STRING Destination, PCUNICODE_STRING Source);
NTSTATUS RtlAppendUnicodeToString(PUNICODE_STRING Destination, PCWSTR Source);
LONG RtlCompareUnicodeString(PCUNICODE_STRING String1, PCUNICODE_STRING String2, BOOLEAN CaseInSensitive);
BOOLEAN RtlEqualUnicodeString(PCUNICODE_STRING String1, PCUNICODE_STRING String2, BOOLEAN CaseInSensitive);
// Tests whether String1 is the beginning of String2; swapping the arguments asks a different
// question.
BOOLEAN RtlPrefixUnicodeString(PCUNICODE_STRING String1, PCUNICODE_STRING String2, BOOLEAN CaseInSensitive);
WCHAR RtlUpcaseUnicodeChar(WCHAR SourceCharacter);
// With AllocateDestinationString TRUE the routine supplies the buffer, and the caller later
// releases it with RtlFreeUnicodeString. With FALSE the destination must come with its own buffer.
// The two conversions below follow the same rule.
NTSTATUS RtlUpcaseUnicodeString(PUNICODE_STRING DestinationString, PCUNICODE_STRING SourceString,
                                BOOLEAN AllocateDestinationString);
NTSTATUS RtlAnsiStringToUnicodeString(PUNICODE_STRING DestinationString, PCANSI_STRING SourceString,
                                      BOOLEAN AllocateDestinationString);
NTSTATUS RtlUnicodeStringToAnsiString(PANSI_STRING DestinationString, PCUNICODE_STRING SourceString,
                                      BOOLEAN AllocateDestinationString);
void RtlFreeUnicodeString(PUNICODE_STRING UnicodeString);
void RtlFreeAnsiString(PANSI_STRING AnsiString);

#define RtlCopyMemory(Destination, Source, Length) memcpy((Destination), (Source), (Length))
// The one to use when source and destination overlap, for example when shifting data within one
// buffer; RtlCopyMemory is memcpy and does not allow that.
#define RtlMoveMemory(Destination, Source, Length) memmove((Destination), (Source), (Length))
// Length comes before Fill, the reverse of memset, so the macro swaps them. Exchanged arguments
// would still compile.
#define RtlFillMemory(Destination, Length, Fill) memset((Destination), (Fill), (Length))
#define RtlZeroMemory(Destination, Length) memset((Destination), 0, (Length))
// True when the bytes are equal, the opposite sense of memcmp; a length of 0 counts as equal.
#define RtlEqualMemory(Destination, Source, Length) (!memcmp((Destination), (Source), (Length)))
// Returns how many leading bytes match and not a difference. Two blocks are equal when the result
// is Length, and a result of 0 means that the first byte differs.
SIZE_T RtlCompareMemory(const void *Source1, const void *Source2, SIZE_T Length);

// ---------------------------------------------------------------------------------------------
// File access, sharing, attributes, dispositions and options

#define FILE_READ_DATA 0x0001
// Several access bits have two names, one for files and one for directories. The same bit 0x0001
// lets a handle read a file's data or list a directory.
#define FILE_LIST_DIRECTORY 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_ADD_FILE 0x0002
#define FILE_APPEND_DATA 0x0004
#define FILE_ADD_SUBDIRECTORY 0x0004
#define FILE_READ_EA 0x0008
#define FILE_WRITE_EA 0x0010
#define FILE_EXECUTE 0x0020
#define FILE_TRAVERSE 0x0020
#define FILE_DELETE_CHILD 0x0040
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_WRITE_ATTRIBUTES 0x0100
// 0x1FF covers the nine file-specific bits from 0x0001 to 0x0100; with the standard rights the
// mask is 0x1F01FF.
#define FILE_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0x1FF)
#define FILE_GENERIC_READ (STANDARD_RIGHTS_READ | FILE_READ_DATA | FILE_READ_ATTRIBUTES | FILE_READ_EA | SYNCHRONIZE)
#define FILE_GENERIC_WRITE                                                                                  \
    (STANDARD_RIGHTS_WRITE | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA | FILE_APPEND_DATA | \
     SYNCHRONIZE)
#define FILE_GENERIC_EXECUTE (STANDARD_RIGHTS_EXECUTE | FILE_READ_ATTRIBUTES | FILE_EXECUTE | SYNCHRONIZE)

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define FILE_SHARE_VALID_FLAGS 0x00000007

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_SPARSE_FILE 0x00000200
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800
#define FILE_ATTRIBUTE_OFFLINE 0x00001000
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000
#define FILE_ATTRIBUTE_ENCRYPTED 0x00004000

// Dispositions are consecutive numbers and not flags, so they cannot be combined. A value above
// FILE_MAXIMUM_DISPOSITION is invalid.
#define FILE_SUPERSEDE 0x00000000
#define FILE_OPEN 0x00000001
#define FILE_CREATE 0x00000002
#define FILE_OPEN_IF 0x00000003
#define FILE_OVERWRITE 0x00000004
#define FILE_OVERWRITE_IF 0x00000005
#define FILE_MAXIMUM_DISPOSITION 0x00000005

#define FILE_DIRECTORY_FILE 0x00000001
#define FILE_WRITE_THROUGH 0x00000002
#define FILE_SEQUENTIAL_ONLY 0x00000004
#define FILE_NO_INTERMEDIATE_BUFFERING 0x00000008
// Either of the two synchronous options makes the I/O manager serialize requests and keep a
// current position for the handle. They exclude each other and need SYNCHRONIZE access.
#define FILE_SYNCHRONOUS_IO_ALERT 0x00000010
#define FILE_SYNCHRONOUS_IO_NONALERT 0x00000020
#define FILE_NON_DIRECTORY_FILE 0x00000040
#define FILE_CREATE_TREE_CONNECTION 0x00000080
#define FILE_COMPLETE_IF_OPLOCKED 0x00000100
#define FILE_NO_EA_KNOWLEDGE 0x00000200
#define FILE_RANDOM_ACCESS 0x00000800
#define FILE_DELETE_ON_CLOSE 0x00001000
#define FILE_OPEN_BY_FILE_ID 0x00002000
#define FILE_OPEN_FOR_BACKUP_INTENT 0x00004000
#define FILE_NO_COMPRESSION 0x00008000
#define FILE_OPEN_REPARSE_POINT 0x00200000
// Leaves out the top byte, because a create request packs the disposition there. FILE_OPEN_IF with
// FILE_DIRECTORY_FILE becomes 0x03000001.
#define FILE_VALID_OPTION_FLAGS 0x00ffffff

// IO_STATUS_BLOCK.Information of a create.
#define FILE_SUPERSEDED 0x00000000
// What happened, as opposed to what was asked, so do not compare it with a disposition. A
// FILE_OPEN_IF request, number 3, ends with FILE_OPENED, 1, or FILE_CREATED, 2.
#define FILE_OPENED 0x00000001
#define FILE_CREATED 0x00000002
#define FILE_OVERWRITTEN 0x00000003
#define FILE_EXISTS 0x00000004
#define FILE_DOES_NOT_EXIST 0x00000005

// A read or write at the file object's current position.
#define FILE_WRITE_TO_END_OF_FILE 0xffffffff
// Goes in the low half of a byte offset whose high half is -1, so the whole value reads as -2,
// which no real file position can be.
#define FILE_USE_FILE_POINTER_POSITION 0xfffffffe

// The class tells both sides how to read an untyped buffer: FileBasicInformation goes with
// FILE_BASIC_INFORMATION. A class that does not match the record makes the bytes be misread. The
// numbers are part of the interface and have a gap at 21.
typedef enum _FILE_INFORMATION_CLASS {
    FileDirectoryInformation = 1,
    FileFullDirectoryInformation = 2,
    FileBothDirectoryInformation = 3,
    FileBasicInformation = 4,
    FileStandardInformation = 5,
    FileInternalInformation = 6,
    FileEaInformation = 7,
    FileAccessInformation = 8,
    FileNameInformation = 9,
    FileRenameInformation = 10,
    FileLinkInformation = 11,
    FileNamesInformation = 12,
    FileDispositionInformation = 13,
    FilePositionInformation = 14,
    FileFullEaInformation = 15,
    FileModeInformation = 16,
    FileAlignmentInformation = 17,
    FileAllInformation = 18,
    FileAllocationInformation = 19,
    FileEndOfFileInformation = 20,
    FileStreamInformation = 22,
    FileMaximumInformation = 41,
} FILE_INFORMATION_CLASS, *PFILE_INFORMATION_CLASS;

typedef enum _FSINFOCLASS {
    FileFsVolumeInformation = 1,
    FileFsLabelInformation = 2,
    FileFsSizeInformation = 3,
    FileFsDeviceInformation = 4,
    FileFsAttributeInformation = 5,
    FileFsControlInformation = 6,
    FileFsFullSizeInformation = 7,
    FileFsObjectIdInformation = 8,
    FileFsMaximumInformation = 9,
} FS_INFORMATION_CLASS, *PFS_INFORMATION_CLASS;

// The information records keep their natural alignment: each begins with an 8-byte member.
typedef struct _FILE_BASIC_INFORMATION {
    alignas(8) LARGE_INTEGER CreationTime;
    LARGE_INTEGER LastAccessTime;
    LARGE_INTEGER LastWriteTime;
    LARGE_INTEGER ChangeTime;
    ULONG FileAttributes;
} FILE_BASIC_INFORMATION, *PFILE_BASIC_INFORMATION;
// Four times of 8 bytes and a 4-byte attribute word make 36, rounded up to 40 by the alignment.
static_assert(sizeof(FILE_BASIC_INFORMATION) == 40);
static_assert(offsetof(FILE_BASIC_INFORMATION, ChangeTime) == 24);
static_assert(offsetof(FILE_BASIC_INFORMATION, FileAttributes) == 32);

typedef struct _FILE_STANDARD_INFORMATION {
    // The space reserved on the volume, while EndOfFile is the length of the data; the two usually
    // differ because space is given out in whole units.
    alignas(8) LARGE_INTEGER AllocationSize;
    LARGE_INTEGER EndOfFile;
    ULONG NumberOfLinks;
    BOOLEAN DeletePending;
    BOOLEAN Directory;
} FILE_STANDARD_INFORMATION, *PFILE_STANDARD_INFORMATION;
static_assert(sizeof(FILE_STANDARD_INFORMATION) == 24);
static_assert(offsetof(FILE_STANDARD_INFORMATION, NumberOfLinks) == 16);
static_assert(offsetof(FILE_STANDARD_INFORMATION, Directory) == 21);

typedef struct _FILE_POSITION_INFORMATION {
    alignas(8) LARGE_INTEGER CurrentByteOffset;
} FILE_POSITION_INFORMATION, *PFILE_POSITION_INFORMATION;
static_assert(sizeof(FILE_POSITION_INFORMATION) == 8);

typedef struct _FILE_END_OF_FILE_INFORMATION {
    alignas(8) LARGE_INTEGER EndOfFile;
} FILE_END_OF_FILE_INFORMATION, *PFILE_END_OF_FILE_INFORMATION;
static_assert(sizeof(FILE_END_OF_FILE_INFORMATION) == 8);

typedef struct _FILE_DISPOSITION_INFORMATION {
    BOOLEAN DeleteFile;
} FILE_DISPOSITION_INFORMATION, *PFILE_DISPOSITION_INFORMATION;
static_assert(sizeof(FILE_DISPOSITION_INFORMATION) == 1);

// The new name is a full path ("\??\C:\dir\name"), or relative to RootDirectory, or a bare name
// that renames the file within its directory.
typedef struct _FILE_RENAME_INFORMATION {
    // The handle's width moves the members after it: FileName starts at 20 with 8-byte pointers
    // and at 12 with 4-byte ones. Compute the buffer as offsetof(FileName) plus FileNameLength,
    // and not from fixed numbers.
    BOOLEAN ReplaceIfExists;
    HANDLE RootDirectory;
    ULONG FileNameLength; // bytes
    WCHAR FileName[1];
} FILE_RENAME_INFORMATION, *PFILE_RENAME_INFORMATION;

typedef struct _FILE_DIRECTORY_INFORMATION {
    // Step to the next entry by adding this to the address of the current one. A name of five
    // characters ends at 64 + 10 = 74, so the following entry starts at 80.
    ULONG NextEntryOffset; // 0 in the last entry; entries start on 8-byte boundaries
    ULONG FileIndex;
    alignas(8) LARGE_INTEGER CreationTime;
    LARGE_INTEGER LastAccessTime;
    LARGE_INTEGER LastWriteTime;
    LARGE_INTEGER ChangeTime;
    LARGE_INTEGER EndOfFile;
    LARGE_INTEGER AllocationSize;
    ULONG FileAttributes;
    ULONG FileNameLength; // bytes
    // Counted and without a terminator. Read FileNameLength / 2 characters and do not treat it as
    // a C string.
    WCHAR FileName[1];
} FILE_DIRECTORY_INFORMATION, *PFILE_DIRECTORY_INFORMATION;
static_assert(offsetof(FILE_DIRECTORY_INFORMATION, CreationTime) == 8);
static_assert(offsetof(FILE_DIRECTORY_INFORMATION, FileAttributes) == 56);
static_assert(offsetof(FILE_DIRECTORY_INFORMATION, FileName) == 64);

typedef struct _FILE_BOTH_DIR_INFORMATION {
    ULONG NextEntryOffset;
    ULONG FileIndex;
    alignas(8) LARGE_INTEGER CreationTime;
    LARGE_INTEGER LastAccessTime;
    LARGE_INTEGER LastWriteTime;
    LARGE_INTEGER ChangeTime;
    LARGE_INTEGER EndOfFile;
    LARGE_INTEGER AllocationSize;
    ULONG FileAttributes;
    ULONG FileNameLength;
    ULONG EaSize;
    CCHAR ShortNameLength; // bytes
    // Twelve units hold a full 8.3 name, eight plus dot plus three, with no place for a
    // terminator; ShortNameLength gives its extent. Its 24 bytes start at 70, so the long name
    // follows at 94.
    WCHAR ShortName[12];
    WCHAR FileName[1];
} FILE_BOTH_DIR_INFORMATION, *PFILE_BOTH_DIR_INFORMATION;
static_assert(offsetof(FILE_BOTH_DIR_INFORMATION, EaSize) == 64);
static_assert(offsetof(FILE_BOTH_DIR_INFORMATION, ShortNameLength) == 68);
static_assert(offsetof(FILE_BOTH_DIR_INFORMATION, ShortName) == 70);
static_assert(offsetof(FILE_BOTH_DIR_INFORMATION, FileName) == 94);

typedef struct _FILE_FS_VOLUME_INFORMATION {
    alignas(8) LARGE_INTEGER VolumeCreationTime;
    ULONG VolumeSerialNumber;
    ULONG VolumeLabelLength; // bytes
    BOOLEAN SupportsObjects;
    WCHAR VolumeLabel[1];
} FILE_FS_VOLUME_INFORMATION, *PFILE_FS_VOLUME_INFORMATION;
// The flag at offset 16 is followed by one byte of padding. The answer's fixed part is 18 bytes
// although sizeof says 24, so add the label length to 18.
static_assert(offsetof(FILE_FS_VOLUME_INFORMATION, VolumeLabel) == 18);
static_assert(sizeof(FILE_FS_VOLUME_INFORMATION) == 24);

typedef struct _FILE_FS_LABEL_INFORMATION {
    ULONG VolumeLabelLength; // bytes
    WCHAR VolumeLabel[1];
} FILE_FS_LABEL_INFORMATION, *PFILE_FS_LABEL_INFORMATION;
static_assert(offsetof(FILE_FS_LABEL_INFORMATION, VolumeLabel) == 4);

// Bytes are units times sectors per unit times bytes per sector: 1000 units of 8 sectors of 512
// bytes are 4096000. Multiply in 64 bits, since a large volume overflows a ULONG.
typedef struct _FILE_FS_SIZE_INFORMATION {
    alignas(8) LARGE_INTEGER TotalAllocationUnits;
    LARGE_INTEGER AvailableAllocationUnits;
    ULONG SectorsPerAllocationUnit;
    ULONG BytesPerSector;
} FILE_FS_SIZE_INFORMATION, *PFILE_FS_SIZE_INFORMATION;
static_assert(sizeof(FILE_FS_SIZE_INFORMATION) == 24);

typedef struct _FILE_FS_DEVICE_INFORMATION {
    DEVICE_TYPE DeviceType;
    ULONG Characteristics;
} FILE_FS_DEVICE_INFORMATION, *PFILE_FS_DEVICE_INFORMATION;
static_assert(sizeof(FILE_FS_DEVICE_INFORMATION) == 8);

typedef struct _FILE_FS_ATTRIBUTE_INFORMATION {
    ULONG FileSystemAttributes;
    LONG MaximumComponentNameLength;
    ULONG FileSystemNameLength; // bytes
    WCHAR FileSystemName[1];
} FILE_FS_ATTRIBUTE_INFORMATION, *PFILE_FS_ATTRIBUTE_INFORMATION;
// The name begins at 12 while sizeof is 16, so a buffer size is computed from the offset plus
// FileSystemNameLength.
static_assert(offsetof(FILE_FS_ATTRIBUTE_INFORMATION, FileSystemName) == 12);
static_assert(sizeof(FILE_FS_ATTRIBUTE_INFORMATION) == 16);

// FILE_FS_ATTRIBUTE_INFORMATION.FileSystemAttributes
#ifndef FILE_CASE_SENSITIVE_SEARCH
#define FILE_CASE_SENSITIVE_SEARCH 0x00000001
// The test on the first name covers the whole group: if a header read earlier defined that one,
// all of these are skipped.
#define FILE_CASE_PRESERVED_NAMES 0x00000002
#define FILE_UNICODE_ON_DISK 0x00000004
#define FILE_PERSISTENT_ACLS 0x00000008
#define FILE_FILE_COMPRESSION 0x00000010
#define FILE_VOLUME_QUOTAS 0x00000020
#define FILE_SUPPORTS_SPARSE_FILES 0x00000040
#define FILE_SUPPORTS_REPARSE_POINTS 0x00000080
#define FILE_VOLUME_IS_COMPRESSED 0x00008000
#define FILE_SUPPORTS_OBJECT_IDS 0x00010000
#define FILE_SUPPORTS_ENCRYPTION 0x00020000
#define FILE_NAMED_STREAMS 0x00040000
#define FILE_READ_ONLY_VOLUME 0x00080000
#endif

// ---------------------------------------------------------------------------------------------
// I/O manager records

typedef struct _IO_STATUS_BLOCK {
    // Status and Pointer share storage, so writing one destroys the other. Where pointers are 8
    // bytes wide, a status covers just half of it.
    union {
        NTSTATUS Status;
        PVOID Pointer;
    };
    // Its meaning depends on the request: the number of bytes moved for a read or write, one of
    // the FILE_OPENED family for a create.
    ULONG_PTR Information;
} IO_STATUS_BLOCK, *PIO_STATUS_BLOCK;

typedef void (*PIO_APC_ROUTINE)(PVOID ApcContext, PIO_STATUS_BLOCK IoStatusBlock, ULONG Reserved);

// The Type field of I/O manager records.
#define IO_TYPE_DEVICE 0x0003
#define IO_TYPE_DRIVER 0x0004
#define IO_TYPE_FILE 0x0005
#define IO_TYPE_IRP 0x0006
#define IO_TYPE_VPB 0x000a

// Major codes index DRIVER_OBJECT.MajorFunction directly, so they run without gaps from 0 to 0x1b.
#define IRP_MJ_CREATE 0x00
#define IRP_MJ_CREATE_NAMED_PIPE 0x01
#define IRP_MJ_CLOSE 0x02
#define IRP_MJ_READ 0x03
#define IRP_MJ_WRITE 0x04
#define IRP_MJ_QUERY_INFORMATION 0x05
#define IRP_MJ_SET_INFORMATION 0x06
#define IRP_MJ_QUERY_EA 0x07
#define IRP_MJ_SET_EA 0x08
#define IRP_MJ_FLUSH_BUFFERS 0x09
#define IRP_MJ_QUERY_VOLUME_INFORMATION 0x0a
#define IRP_MJ_SET_VOLUME_INFORMATION 0x0b
#define IRP_MJ_DIRECTORY_CONTROL 0x0c
#define IRP_MJ_FILE_SYSTEM_CONTROL 0x0d
#define IRP_MJ_DEVICE_CONTROL 0x0e
#define IRP_MJ_INTERNAL_DEVICE_CONTROL 0x0f
#define IRP_MJ_SHUTDOWN 0x10
#define IRP_MJ_LOCK_CONTROL 0x11
#define IRP_MJ_CLEANUP 0x12
#define IRP_MJ_CREATE_MAILSLOT 0x13
#define IRP_MJ_QUERY_SECURITY 0x14
#define IRP_MJ_SET_SECURITY 0x15
#define IRP_MJ_POWER 0x16
#define IRP_MJ_SYSTEM_CONTROL 0x17
#define IRP_MJ_DEVICE_CHANGE 0x18
#define IRP_MJ_QUERY_QUOTA 0x19
#define IRP_MJ_SET_QUOTA 0x1a
#define IRP_MJ_PNP 0x1b
// The highest code and not the count. The dispatch table is declared one larger, 0x1b + 1 = 28
// entries.
#define IRP_MJ_MAXIMUM_FUNCTION 0x1b

// Minor codes have meaning only together with their major code: 0x01 is a mount under
// IRP_MJ_FILE_SYSTEM_CONTROL and a directory query under IRP_MJ_DIRECTORY_CONTROL.
#define IRP_MN_USER_FS_REQUEST 0x00
#define IRP_MN_MOUNT_VOLUME 0x01
#define IRP_MN_VERIFY_VOLUME 0x02
#define IRP_MN_LOAD_FILE_SYSTEM 0x03
#define IRP_MN_QUERY_DIRECTORY 0x01
#define IRP_MN_NOTIFY_CHANGE_DIRECTORY 0x02

#define IRP_NOCACHE 0x00000001
#define IRP_PAGING_IO 0x00000002
// Shares its bit with IRP_PAGING_IO, as IRP_SYNCHRONOUS_PAGING_IO does with IRP_INPUT_OPERATION
// further down. Look at the kind of request before interpreting either bit.
#define IRP_MOUNT_COMPLETION 0x00000002
#define IRP_SYNCHRONOUS_API 0x00000004
#define IRP_ASSOCIATED_IRP 0x00000008
#define IRP_BUFFERED_IO 0x00000010
#define IRP_DEALLOCATE_BUFFER 0x00000020
#define IRP_INPUT_OPERATION 0x00000040
#define IRP_SYNCHRONOUS_PAGING_IO 0x00000040
#define IRP_CREATE_OPERATION 0x00000080
#define IRP_READ_OPERATION 0x00000100
#define IRP_WRITE_OPERATION 0x00000200
#define IRP_CLOSE_OPERATION 0x00000400
#define IRP_DEFER_IO_COMPLETION 0x00000800

// IO_STACK_LOCATION.Control
#define SL_PENDING_RETURNED 0x01
// The three invoke bits record the outcomes for which the completion routine is to run;
// IoSetCompletionRoutine sets them.
#define SL_INVOKE_ON_CANCEL 0x20
#define SL_INVOKE_ON_SUCCESS 0x40
#define SL_INVOKE_ON_ERROR 0x80

// IO_STACK_LOCATION.Flags
#define SL_FORCE_ACCESS_CHECK 0x01
// Flag values repeat because the major function decides their meaning: 0x01 forces an access check
// in a create, marks a key in a read or write and restarts the scan in a directory query.
#define SL_OPEN_PAGING_FILE 0x02
#define SL_OPEN_TARGET_DIRECTORY 0x04
#define SL_CASE_SENSITIVE 0x80
#define SL_KEY_SPECIFIED 0x01
#define SL_OVERRIDE_VERIFY_VOLUME 0x02
#define SL_WRITE_THROUGH 0x04
#define SL_FT_SEQUENTIAL_WRITE 0x08
#define SL_RESTART_SCAN 0x01
#define SL_RETURN_SINGLE_ENTRY 0x02
#define SL_INDEX_SPECIFIED 0x04

#define DO_VERIFY_VOLUME 0x00000002
// Decides where a read or write finds its data: with buffered I/O in AssociatedIrp.SystemBuffer,
// with DO_DIRECT_IO through MdlAddress, and with neither at the raw UserBuffer. A device attached
// on top must carry the same choice as the one below.
#define DO_BUFFERED_IO 0x00000004
#define DO_EXCLUSIVE 0x00000008
#define DO_DIRECT_IO 0x00000010
#define DO_MAP_IO_BUFFER 0x00000020
#define DO_DEVICE_HAS_NAME 0x00000040
// Set while a device is being created and blocks opens and attachments. A driver that creates
// devices after its initialization routine has to clear it itself.
#define DO_DEVICE_INITIALIZING 0x00000080
#define DO_SYSTEM_BOOT_PARTITION 0x00000100
#define DO_LONG_TERM_REQUESTS 0x00000200
#define DO_NEVER_LAST_DEVICE 0x00000400
#define DO_SHUTDOWN_REGISTERED 0x00000800
#define DO_BUS_ENUMERATED_DEVICE 0x00001000
#define DO_POWER_PAGABLE 0x00002000

#define FILE_REMOVABLE_MEDIA 0x00000001
#define FILE_READ_ONLY_DEVICE 0x00000002
#define FILE_FLOPPY_DISKETTE 0x00000004
#define FILE_WRITE_ONCE_MEDIA 0x00000008
#define FILE_REMOTE_DEVICE 0x00000010
#define FILE_DEVICE_IS_MOUNTED 0x00000020
#define FILE_VIRTUAL_VOLUME 0x00000040
#define FILE_AUTOGENERATED_DEVICE_NAME 0x00000080
#define FILE_DEVICE_SECURE_OPEN 0x00000100

#define FILE_BYTE_ALIGNMENT 0x00000000
// Alignment values are masks, one less than the boundary, so an address fits when address & mask
// is 0. With the mask 3, 0x1004 passes and 0x1006 leaves 2.
#define FILE_WORD_ALIGNMENT 0x00000001
#define FILE_LONG_ALIGNMENT 0x00000003
#define FILE_QUAD_ALIGNMENT 0x00000007

#define FO_FILE_OPEN 0x00000001
#define FO_SYNCHRONOUS_IO 0x00000002
#define FO_ALERTABLE_IO 0x00000004
#define FO_NO_INTERMEDIATE_BUFFERING 0x00000008
#define FO_WRITE_THROUGH 0x00000010
#define FO_SEQUENTIAL_ONLY 0x00000020
#define FO_CACHE_SUPPORTED 0x00000040
#define FO_STREAM_FILE 0x00000100
#define FO_DIRECT_DEVICE_OPEN 0x00000800
#define FO_FILE_MODIFIED 0x00001000
#define FO_FILE_SIZE_CHANGED 0x00002000
#define FO_CLEANUP_COMPLETE 0x00004000
#define FO_TEMPORARY_FILE 0x00008000
#define FO_DELETE_ON_CLOSE 0x00010000
#define FO_OPENED_CASE_SENSITIVE 0x00020000
#define FO_HANDLE_CREATED 0x00040000
#define FO_RANDOM_ACCESS 0x00100000
#define FO_VOLUME_OPEN 0x00400000

#define VPB_MOUNTED 0x00000001
#define VPB_LOCKED 0x00000002
#define VPB_PERSISTENT 0x00000004
#define VPB_REMOVE_PENDING 0x00000008
#define VPB_RAW_MOUNT 0x00000010
// In bytes: 32 characters of two bytes make 64. VPB divides it by the character size to get its
// array length.
#define MAXIMUM_VOLUME_LABEL_LENGTH (32 * sizeof(WCHAR))

// Priority boosts given to a completed request's thread.
#define IO_NO_INCREMENT 0
// Added to the priority of the waiting thread when its request completes, so that it soon handles
// the result.
#define IO_CD_ROM_INCREMENT 1
#define IO_DISK_INCREMENT 1
#define IO_KEYBOARD_INCREMENT 6
#define IO_NETWORK_INCREMENT 2
#define IO_SERIAL_INCREMENT 2
#define IO_SOUND_INCREMENT 8
#define IO_VIDEO_INCREMENT 1

// The names are declared ahead of the records because these point at one another in circles.
typedef struct _DEVICE_OBJECT DEVICE_OBJECT, *PDEVICE_OBJECT;
typedef struct _DRIVER_OBJECT DRIVER_OBJECT, *PDRIVER_OBJECT;
typedef struct _FILE_OBJECT FILE_OBJECT, *PFILE_OBJECT;
typedef struct _IRP IRP, *PIRP;
typedef struct _IO_STACK_LOCATION IO_STACK_LOCATION, *PIO_STACK_LOCATION;

typedef NTSTATUS (*PDRIVER_INITIALIZE)(PDRIVER_OBJECT DriverObject, PUNICODE_STRING RegistryPath);
typedef NTSTATUS (*PDRIVER_DISPATCH)(PDEVICE_OBJECT DeviceObject, PIRP Irp);
typedef void (*PDRIVER_UNLOAD)(PDRIVER_OBJECT DriverObject);
typedef void (*PDRIVER_STARTIO)(PDEVICE_OBJECT DeviceObject, PIRP Irp);
typedef void (*PDRIVER_CANCEL)(PDEVICE_OBJECT DeviceObject, PIRP Irp);
// Runs as the completed request travels back up. Returning STATUS_MORE_PROCESSING_REQUIRED stops
// that travel and leaves the IRP with the driver; any other status lets it go on.
typedef NTSTATUS (*PIO_COMPLETION_ROUTINE)(PDEVICE_OBJECT DeviceObject, PIRP Irp, PVOID Context);
// Function types rather than pointer types: a driver declares its routine with one, and the
// compiler then checks the definition against it.
typedef NTSTATUS DRIVER_INITIALIZE(PDRIVER_OBJECT DriverObject, PUNICODE_STRING RegistryPath);
typedef NTSTATUS DRIVER_DISPATCH(PDEVICE_OBJECT DeviceObject, PIRP Irp);
typedef void DRIVER_UNLOAD(PDRIVER_OBJECT DriverObject);
typedef NTSTATUS IO_COMPLETION_ROUTINE(PDEVICE_OBJECT DeviceObject, PIRP Irp, PVOID Context);

// Describes one buffer by its pages. StartVa + ByteOffset is its first byte and ByteCount its
// length; Next chains further buffers of the same request.
typedef struct _MDL {
    struct _MDL *Next;
    CSHORT Size;
    CSHORT MdlFlags;
    PEPROCESS Process;
    PVOID MappedSystemVa;
    PVOID StartVa; // page-aligned start of the described buffer
    ULONG ByteCount;
    ULONG ByteOffset; // offset of the buffer within its first page
} MDL, *PMDL;

// Records which steps were done on an MDL, so that a mapping or a page lock can be undone when it
// was made and left alone otherwise.
#define MDL_MAPPED_TO_SYSTEM_VA 0x0001
#define MDL_PAGES_LOCKED 0x0002
#define MDL_SOURCE_IS_NONPAGED_POOL 0x0004
#define MDL_ALLOCATED_FIXED_SIZE 0x0008
#define MDL_PARTIAL 0x0010
#define MDL_IO_PAGE_READ 0x0040
#define MDL_WRITE_OPERATION 0x0080

// Named from the view of the device touching memory: a disk read stores into the buffer and
// therefore needs IoWriteAccess.
typedef enum _LOCK_OPERATION { IoReadAccess = 0, IoWriteAccess = 1, IoModifyAccess = 2 } LOCK_OPERATION;
typedef enum _MM_PAGE_PRIORITY {
    LowPagePriority = 0,
    NormalPagePriority = 16,
    HighPagePriority = 32,
} MM_PAGE_PRIORITY;
typedef enum _MEMORY_CACHING_TYPE { MmNonCached = 0, MmCached = 1, MmWriteCombined = 2 } MEMORY_CACHING_TYPE;

typedef struct _VPB {
    CSHORT Type;
    CSHORT Size;
    USHORT Flags;
    USHORT VolumeLabelLength; // bytes
    PDEVICE_OBJECT DeviceObject; // the file system's volume device while mounted
    PDEVICE_OBJECT RealDevice;   // the device the volume lives on
    ULONG SerialNumber;
    ULONG ReferenceCount; // file objects open on the volume
    // A label of 32 characters fills the array and has no terminator; take the length from
    // VolumeLabelLength.
    WCHAR VolumeLabel[MAXIMUM_VOLUME_LABEL_LENGTH / sizeof(WCHAR)];
} VPB, *PVPB;

typedef struct _DRIVER_EXTENSION {
    PDRIVER_OBJECT DriverObject;
    PVOID AddDevice;
    ULONG Count;
    UNICODE_STRING ServiceKeyName;
} DRIVER_EXTENSION, *PDRIVER_EXTENSION;

// One per loaded driver. The driver's initialization routine fills in the dispatch table and
// DriverUnload, and the I/O manager then reaches the driver through these pointers.
struct _DRIVER_OBJECT {
    CSHORT Type;
    CSHORT Size;
    PDEVICE_OBJECT DeviceObject; // newest device first, chained through NextDevice
    ULONG Flags;
    PVOID DriverStart;
    ULONG DriverSize;
    PVOID DriverSection;
    PDRIVER_EXTENSION DriverExtension;
    UNICODE_STRING DriverName;
    PUNICODE_STRING HardwareDatabase;
    PVOID FastIoDispatch;
    PDRIVER_INITIALIZE DriverInit;
    PDRIVER_STARTIO DriverStartIo;
    PDRIVER_UNLOAD DriverUnload;
    // Indexed by the major code of the request's current stack location.
    PDRIVER_DISPATCH MajorFunction[IRP_MJ_MAXIMUM_FUNCTION + 1];
};

typedef struct _DEVOBJ_EXTENSION {
    CSHORT Type;
    USHORT Size;
    PDEVICE_OBJECT DeviceObject;
    ULONG ExtensionFlags;
} DEVOBJ_EXTENSION, *PDEVOBJ_EXTENSION;

#define DOE_UNLOAD_PENDING 0x00000001
#define DOE_DELETE_PENDING 0x00000002

// A target for requests. NextDevice links the devices of one driver, while AttachedDevice points
// to the device layered directly above this one, usually of another driver, so the two chains must
// not be confused.
struct _DEVICE_OBJECT {
    CSHORT Type;
    USHORT Size;
    LONG ReferenceCount; // file objects open on the device
    PDRIVER_OBJECT DriverObject;
    PDEVICE_OBJECT NextDevice;
    PDEVICE_OBJECT AttachedDevice;
    PIRP CurrentIrp;
    PVOID Timer;
    ULONG Flags;
    ULONG Characteristics;
    PVPB Vpb;
    // Driver-private memory whose size was given to IoCreateDevice. It is freed with the device,
    // so it must not be used after IoDeleteDevice.
    PVOID DeviceExtension;
    DEVICE_TYPE DeviceType;
    // The number of stack locations a request sent to this device needs. A device attached above
    // needs one more than its target: 3 over a target with 2.
    CCHAR StackSize;
    LIST_ENTRY QueueListEntry;
    ULONG AlignmentRequirement;
    ULONG ActiveThreadCount;
    PVOID SecurityDescriptor;
    KEVENT DeviceLock;
    USHORT SectorSize;
    USHORT Spare1;
    PDEVOBJ_EXTENSION DeviceObjectExtension;
    PVOID Reserved;
};

typedef struct _SECTION_OBJECT_POINTERS {
    PVOID DataSectionObject;
    PVOID SharedCacheMap;
    PVOID ImageSectionObject;
} SECTION_OBJECT_POINTERS, *PSECTION_OBJECT_POINTERS;

struct _FILE_OBJECT {
    CSHORT Type;
    CSHORT Size;
    PDEVICE_OBJECT DeviceObject; // the device the file was opened on, not the file system's
    PVPB Vpb;                    // the volume the file lives on, when a file system serves it
    // This and FsContext2 belong to the driver that serves the open, which ties its own state for
    // the file to them.
    PVOID FsContext;
    PVOID FsContext2;
    PSECTION_OBJECT_POINTERS SectionObjectPointer;
    PVOID PrivateCacheMap;
    NTSTATUS FinalStatus;
    struct _FILE_OBJECT *RelatedFileObject;
    BOOLEAN LockOperation;
    BOOLEAN DeletePending;
    BOOLEAN ReadAccess;
    BOOLEAN WriteAccess;
    BOOLEAN DeleteAccess;
    BOOLEAN SharedRead;
    BOOLEAN SharedWrite;
    BOOLEAN SharedDelete;
    ULONG Flags;
    UNICODE_STRING FileName; // the path below the device, "" for the device itself
    // The position used when a synchronous handle reads or writes without giving an offset.
    LARGE_INTEGER CurrentByteOffset;
    ULONG Waiters;
    ULONG Busy;
    PVOID LastLock;
    KEVENT Lock;
    KEVENT Event;
    PVOID CompletionContext;
};

// Counts the current opens of a file and what they permit. A new reader fits when SharedRead
// equals OpenCount; with two opens and SharedWrite at 1, one of them forbids writing and a writer
// is refused. New share modes must be checked against Readers, Writers and Deleters too.
typedef struct _SHARE_ACCESS {
    ULONG OpenCount;
    ULONG Readers;
    ULONG Writers;
    ULONG Deleters;
    ULONG SharedRead;
    ULONG SharedWrite;
    ULONG SharedDelete;
} SHARE_ACCESS, *PSHARE_ACCESS;

typedef struct _IO_SECURITY_CONTEXT {
    PVOID SecurityQos;
    PVOID AccessState;
    ACCESS_MASK DesiredAccess;
    ULONG FullCreateOptions;
} IO_SECURITY_CONTEXT, *PIO_SECURITY_CONTEXT;

// One request on its way through a stack of drivers. The stack locations follow it in the same
// allocation, one for each driver, so a driver finds its own parameters there and the shared
// result in IoStatus.
struct _IRP {
    CSHORT Type;
    USHORT Size;
    PMDL MdlAddress;
    ULONG Flags;
    // Just one member is valid at a time: the system buffer of a buffered request, the master of
    // an associated request, or the master's count of associated requests still open.
    union {
        struct _IRP *MasterIrp;
        LONG IrpCount;
        PVOID SystemBuffer;
    } AssociatedIrp;
    LIST_ENTRY ThreadListEntry;
    IO_STATUS_BLOCK IoStatus;
    // Says whether the request came from user or kernel mode; pointers supplied from user mode
    // have to be probed before use.
    KPROCESSOR_MODE RequestorMode;
    BOOLEAN PendingReturned;
    CHAR StackCount;
    CHAR CurrentLocation; // StackCount + 1 before the first IoCallDriver, 1 in the lowest driver
    BOOLEAN Cancel;
    KIRQL CancelIrql;
    CCHAR ApcEnvironment;
    UCHAR AllocationFlags;
    PIO_STATUS_BLOCK UserIosb;
    PKEVENT UserEvent;
    // A create uses AllocationSize, while other requests keep their APC routine here; both occupy
    // the same bytes.
    union {
        struct {
            PIO_APC_ROUTINE UserApcRoutine;
            PVOID UserApcContext;
        } AsynchronousParameters;
        LARGE_INTEGER AllocationSize;
    } Overlay;
    PDRIVER_CANCEL CancelRoutine;
    PVOID UserBuffer;
    union {
        struct {
            // Scratch space for the driver that holds the request. CompletionKey lies over its
            // first element, so the two cannot be kept together.
            PVOID DriverContext[4];
            PETHREAD Thread;
            PCHAR AuxiliaryBuffer;
            // Lets the driver holding the request put it in a queue of its own without allocating
            // memory.
            LIST_ENTRY ListEntry;
            // Must move together with CurrentLocation: the pointer finds the parameters, and the
            // number shows how many locations remain.
            PIO_STACK_LOCATION CurrentStackLocation;
            PFILE_OBJECT OriginalFileObject;
        } Overlay;
        PVOID CompletionKey;
    } Tail;
};

struct _IO_STACK_LOCATION {
    UCHAR MajorFunction;
    UCHAR MinorFunction;
    UCHAR Flags;
    UCHAR Control;
    // MajorFunction selects the member that is valid. Reading another one gives a different view
    // of the same bytes, not an error.
    union {
        struct {
            PIO_SECURITY_CONTEXT SecurityContext;
            // For 0x03000001, Options >> 24 gives 3, FILE_OPEN_IF, and masking with
            // FILE_VALID_OPTION_FLAGS gives 1, FILE_DIRECTORY_FILE.
            ULONG Options; // disposition in the top byte, create options below
            USHORT FileAttributes;
            USHORT ShareAccess;
            ULONG EaLength;
        } Create;
        struct {
            ULONG Length;
            ULONG Key;
            LARGE_INTEGER ByteOffset;
        } Read;
        struct {
            ULONG Length;
            ULONG Key;
            LARGE_INTEGER ByteOffset;
        } Write;
        struct {
            ULONG Length;
            FILE_INFORMATION_CLASS FileInformationClass;
        } QueryFile;
        struct {
            ULONG Length;
            FILE_INFORMATION_CLASS FileInformationClass;
            PFILE_OBJECT FileObject;
            // FileInformationClass decides which of these applies; ReplaceIfExists belongs to a
            // rename or link.
            union {
                struct {
                    BOOLEAN ReplaceIfExists;
                    BOOLEAN AdvanceOnly;
                };
                ULONG ClusterCount;
                HANDLE DeleteHandle;
            };
        } SetFile;
        struct {
            ULONG Length;
            PUNICODE_STRING FileName; // the pattern, kept from the first query of a handle
            FILE_INFORMATION_CLASS FileInformationClass;
            ULONG FileIndex;
        } QueryDirectory;
        struct {
            ULONG Length;
            FS_INFORMATION_CLASS FsInformationClass;
        } QueryVolume;
        struct {
            ULONG Length;
            FS_INFORMATION_CLASS FsInformationClass;
        } SetVolume;
        struct {
            ULONG OutputBufferLength;
            ULONG InputBufferLength;
            ULONG FsControlCode;
            // The caller's original input pointer, used by control codes of METHOD_NEITHER. It has
            // not been copied or checked.
            PVOID Type3InputBuffer;
        } FileSystemControl;
        struct {
            ULONG OutputBufferLength;
            ULONG InputBufferLength;
            ULONG IoControlCode;
            PVOID Type3InputBuffer;
        } DeviceIoControl;
        struct {
            SECURITY_INFORMATION SecurityInformation;
            ULONG Length;
        } QuerySecurity;
        struct {
            SECURITY_INFORMATION SecurityInformation;
            PSECURITY_DESCRIPTOR SecurityDescriptor;
        } SetSecurity;
        struct {
            PVPB Vpb;
            PDEVICE_OBJECT DeviceObject;
        } MountVolume;
        struct {
            PVPB Vpb;
            PDEVICE_OBJECT DeviceObject;
        } VerifyVolume;
        // A plain view of the parameters as four pointers, for requests that have no record of
        // their own above.
        struct {
            PVOID Argument1;
            PVOID Argument2;
            PVOID Argument3;
            PVOID Argument4;
        } Others;
    } Parameters;
    PDEVICE_OBJECT DeviceObject;
    PFILE_OBJECT FileObject;
    // Set by the driver one level up, which stores its routine in the location of the driver it
    // calls. Context is passed to that routine unchanged.
    PIO_COMPLETION_ROUTINE CompletionRoutine;
    PVOID Context;
};

// ---------------------------------------------------------------------------------------------
// Stack locations

inline PIO_STACK_LOCATION IoGetCurrentIrpStackLocation(PIRP Irp)
{
    return Irp->Tail.Overlay.CurrentStackLocation;
}

inline PIO_STACK_LOCATION IoGetNextIrpStackLocation(PIRP Irp)
{
    // Locations are used from the highest address down, so the next driver's lies just before the
    // current one. The lowest driver has none and must not call this.
    return Irp->Tail.Overlay.CurrentStackLocation - 1;
}

inline void IoSetNextIrpStackLocation(PIRP Irp)
{
    // Number and pointer step down together. With two locations CurrentLocation starts at 3, is 2
    // in the upper driver and 1 in the lower.
    Irp->CurrentLocation--;
    Irp->Tail.Overlay.CurrentStackLocation--;
}

inline void IoSkipCurrentIrpStackLocation(PIRP Irp)
{
    // Cancels in advance the step down that IoCallDriver makes: 2 goes up to 3 and the call brings
    // it back to 2, so the lower driver sees this driver's own location. Do not set a completion
    // routine after this, since it would overwrite the one stored by the driver above.
    Irp->CurrentLocation++;
    Irp->Tail.Overlay.CurrentStackLocation++;
}

// Everything but the completion routine and its context travels down.
inline void IoCopyCurrentIrpStackLocationToNext(PIRP Irp)
{
    PIO_STACK_LOCATION current = IoGetCurrentIrpStackLocation(Irp);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(Irp);
    next->MajorFunction = current->MajorFunction;
    next->MinorFunction = current->MinorFunction;
    next->Flags = current->Flags;
    // Copies the whole union, so this works for every major function without knowing which member
    // is in use.
    next->Parameters = current->Parameters;
    next->DeviceObject = current->DeviceObject;
    next->FileObject = current->FileObject;
    // The pending and invoke bits describe this driver's level and must not be inherited by the
    // next one.
    next->Control = 0;
    // If the routine were copied too, the upper driver's completion routine would run twice for
    // one request, once at each level.
    next->CompletionRoutine = nullptr;
    next->Context = nullptr;
}

inline void IoSetCompletionRoutine(PIRP Irp, PIO_COMPLETION_ROUTINE CompletionRoutine, PVOID Context,
                                   BOOLEAN InvokeOnSuccess, BOOLEAN InvokeOnError, BOOLEAN InvokeOnCancel)
{
    // Writes to the location of the driver about to be called. Do this after
    // IoCopyCurrentIrpStackLocationToNext, which clears the routine, and before IoCallDriver.
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(Irp);
    next->CompletionRoutine = CompletionRoutine;
    next->Context = Context;
    // Starts from no bits, so an earlier setting does not survive. All three conditions together
    // give 0x40 + 0x80 + 0x20 = 0xE0; with none of them the routine is stored but not invoked.
    next->Control = 0;
    if (InvokeOnSuccess)
        next->Control |= SL_INVOKE_ON_SUCCESS;
    if (InvokeOnError)
        next->Control |= SL_INVOKE_ON_ERROR;
    if (InvokeOnCancel)
        next->Control |= SL_INVOKE_ON_CANCEL;
}

inline void IoMarkIrpPending(PIRP Irp)
{
    // Adds the bit and keeps the invoke bits already there. Mark the request before queueing it or
    // handing it to another thread, which could complete and free it first; the dispatch routine
    // must then return STATUS_PENDING.
    IoGetCurrentIrpStackLocation(Irp)->Control |= SL_PENDING_RETURNED;
}

// A request for three drivers takes sizeof(IRP) plus three locations. The total is narrowed to 16
// bits to fit the IRP's Size member, so the stack depth must keep it within 65535.
#define IoSizeOfIrp(StackSize) \
    (static_cast<USHORT>(sizeof(IRP) + static_cast<ULONG>(StackSize) * sizeof(IO_STACK_LOCATION)))

// ---------------------------------------------------------------------------------------------
// I/O manager calls

NTSTATUS IoCreateDevice(PDRIVER_OBJECT DriverObject, ULONG DeviceExtensionSize, PUNICODE_STRING DeviceName,
                        DEVICE_TYPE DeviceType, ULONG DeviceCharacteristics, BOOLEAN Exclusive,
                        PDEVICE_OBJECT *DeviceObject);
void IoDeleteDevice(PDEVICE_OBJECT DeviceObject);
// Puts SourceDevice on top of the stack that TargetDevice belongs to and returns the device
// directly beneath it, which may not be TargetDevice. Send requests down to the returned device;
// NULL means that the attachment failed.
PDEVICE_OBJECT IoAttachDeviceToDeviceStack(PDEVICE_OBJECT SourceDevice, PDEVICE_OBJECT TargetDevice);
// Takes the lower device, the one the attach call returned, and not the device being removed.
void IoDetachDevice(PDEVICE_OBJECT TargetDevice);
PDEVICE_OBJECT IoGetAttachedDevice(PDEVICE_OBJECT DeviceObject);
// As above, but with a reference on the returned device, which the caller drops with
// ObDereferenceObject.
PDEVICE_OBJECT IoGetAttachedDeviceReference(PDEVICE_OBJECT DeviceObject);

NTSTATUS IoCreateSymbolicLink(PUNICODE_STRING SymbolicLinkName, PUNICODE_STRING DeviceName);
NTSTATUS IoDeleteSymbolicLink(PUNICODE_STRING SymbolicLinkName);

// StackSize must be at least the StackSize of the device the request is sent to. The result may be
// NULL, and the caller gets the request back with its completion routine and frees it with
// IoFreeIrp.
PIRP IoAllocateIrp(CCHAR StackSize, BOOLEAN ChargeQuota);
void IoFreeIrp(PIRP Irp);
void IoReuseIrp(PIRP Irp, NTSTATUS Iostatus);
// Steps to the next location and enters that driver's dispatch routine. Afterwards the request may
// already be complete and gone, so the caller must not touch it unless its completion routine kept
// it.
NTSTATUS IofCallDriver(PDEVICE_OBJECT DeviceObject, PIRP Irp);
// Set IoStatus before this call. It runs the completion routines from the bottom up, and the
// completing driver no longer owns the request when it returns.
void IofCompleteRequest(PIRP Irp, CCHAR PriorityBoost);
#define IoCallDriver(DeviceObject, Irp) IofCallDriver(DeviceObject, Irp)
#define IoCompleteRequest(Irp, PriorityBoost) IofCompleteRequest(Irp, PriorityBoost)

// The I/O manager frees this request when it completes, so the caller does not. If the driver
// returns STATUS_PENDING, wait for Event before leaving, because the event and the status block
// usually live on the caller's stack.
PIRP IoBuildDeviceIoControlRequest(ULONG IoControlCode, PDEVICE_OBJECT DeviceObject, PVOID InputBuffer,
                                   ULONG InputBufferLength, PVOID OutputBuffer, ULONG OutputBufferLength,
                                   BOOLEAN InternalDeviceIoControl, PKEVENT Event, PIO_STATUS_BLOCK IoStatusBlock);
PIRP IoBuildSynchronousFsdRequest(ULONG MajorFunction, PDEVICE_OBJECT DeviceObject, PVOID Buffer, ULONG Length,
                                  PLARGE_INTEGER StartingOffset, PKEVENT Event, PIO_STATUS_BLOCK IoStatusBlock);
// Takes no event: the caller learns of the end through a completion routine and has to free the
// request itself, unlike with the synchronous form.
PIRP IoBuildAsynchronousFsdRequest(ULONG MajorFunction, PDEVICE_OBJECT DeviceObject, PVOID Buffer, ULONG Length,
                                   PLARGE_INTEGER StartingOffset, PIO_STATUS_BLOCK IoStatusBlock);

// Only describes the range. Before a device uses it, the pages must be recorded with
// MmBuildMdlForNonPagedPool or locked with MmProbeAndLockPages. Given an Irp, the MDL is also
// linked to it.
PMDL IoAllocateMdl(PVOID VirtualAddress, ULONG Length, BOOLEAN SecondaryBuffer, BOOLEAN ChargeQuota, PIRP Irp);
void IoFreeMdl(PMDL Mdl);
void MmBuildMdlForNonPagedPool(PMDL MemoryDescriptorList);
void MmProbeAndLockPages(PMDL MemoryDescriptorList, KPROCESSOR_MODE AccessMode, LOCK_OPERATION Operation);
// Undoes MmProbeAndLockPages and comes before IoFreeMdl. Do not call it for an MDL built over
// nonpaged pool, whose pages were not locked.
void MmUnlockPages(PMDL MemoryDescriptorList);
PVOID MmMapLockedPagesSpecifyCache(PMDL MemoryDescriptorList, KPROCESSOR_MODE AccessMode,
                                   MEMORY_CACHING_TYPE CacheType, PVOID RequestedAddress, ULONG BugCheckOnFailure,
                                   ULONG Priority);
void MmUnmapLockedPages(PVOID BaseAddress, PMDL MemoryDescriptorList);
// Reuses an existing system mapping or makes one. The result can be NULL when mappings run short,
// so test it before use.
PVOID MmGetSystemAddressForMdlSafe(PMDL Mdl, ULONG Priority);

inline PVOID MmGetMdlVirtualAddress(PMDL Mdl)
{
    // Rebuilds the buffer's original address: 0x12000 + 0x345 is 0x12345. For a user buffer this
    // is valid only in that process; use the system address elsewhere.
    return static_cast<PCHAR>(Mdl->StartVa) + Mdl->ByteOffset;
}

inline ULONG MmGetMdlByteCount(PMDL Mdl)
{
    return Mdl->ByteCount;
}

inline ULONG MmGetMdlByteOffset(PMDL Mdl)
{
    return Mdl->ByteOffset;
}

// The reference taken is on the file object. Release that with ObDereferenceObject when done with
// the device, and do not release the device pointer itself.
NTSTATUS IoGetDeviceObjectPointer(PUNICODE_STRING ObjectName, ACCESS_MASK DesiredAccess, PFILE_OBJECT *FileObject,
                                  PDEVICE_OBJECT *DeviceObject);
// Gives the device that requests for the file should enter at, with attached filters included, and
// not merely FILE_OBJECT.DeviceObject.
PDEVICE_OBJECT IoGetRelatedDeviceObject(PFILE_OBJECT FileObject);

NTSTATUS IoRegisterShutdownNotification(PDEVICE_OBJECT DeviceObject);
// Must come before a registered device is deleted, or the shutdown pass would still hold a pointer
// to it.
void IoUnregisterShutdownNotification(PDEVICE_OBJECT DeviceObject);
void IoSetHardErrorOrVerifyDevice(PIRP Irp, PDEVICE_OBJECT DeviceObject);
// Picks out failures a person can cure, such as a missing or wrong disk. The status is evaluated
// up to seven times, so pass a variable and not a call.
#define IoIsErrorUserInduced(Status)                                                                          \
    ((Status) == STATUS_DEVICE_NOT_READY || (Status) == STATUS_IO_TIMEOUT ||                        \
     (Status) == STATUS_MEDIA_WRITE_PROTECTED || (Status) == STATUS_NO_MEDIA_IN_DEVICE ||                   \
     (Status) == STATUS_UNRECOGNIZED_MEDIA || (Status) == STATUS_VERIFY_REQUIRED ||                         \
     (Status) == STATUS_WRONG_VOLUME)

// ---------------------------------------------------------------------------------------------
// Zw file and link calls

NTSTATUS ZwCreateFile(PHANDLE FileHandle, ACCESS_MASK DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes,
                      PIO_STATUS_BLOCK IoStatusBlock, PLARGE_INTEGER AllocationSize, ULONG FileAttributes,
                      ULONG ShareAccess, ULONG CreateDisposition, ULONG CreateOptions, PVOID EaBuffer,
                      ULONG EaLength);
// An open without disposition, attributes or allocation size: it does not create a missing file.
NTSTATUS ZwOpenFile(PHANDLE FileHandle, ACCESS_MASK DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes,
                    PIO_STATUS_BLOCK IoStatusBlock, ULONG ShareAccess, ULONG OpenOptions);
// On an asynchronous handle the call may return STATUS_PENDING; buffer and status block must then
// stay valid until the operation ends. The byte count is in IoStatusBlock.Information and can be
// less than Length.
NTSTATUS ZwReadFile(HANDLE FileHandle, HANDLE Event, PIO_APC_ROUTINE ApcRoutine, PVOID ApcContext,
                    PIO_STATUS_BLOCK IoStatusBlock, PVOID Buffer, ULONG Length, PLARGE_INTEGER ByteOffset,
                    PULONG Key);
NTSTATUS ZwWriteFile(HANDLE FileHandle, HANDLE Event, PIO_APC_ROUTINE ApcRoutine, PVOID ApcContext,
                     PIO_STATUS_BLOCK IoStatusBlock, PVOID Buffer, ULONG Length, PLARGE_INTEGER ByteOffset,
                     PULONG Key);
NTSTATUS ZwFlushBuffersFile(HANDLE FileHandle, PIO_STATUS_BLOCK IoStatusBlock);
NTSTATUS ZwQueryInformationFile(HANDLE FileHandle, PIO_STATUS_BLOCK IoStatusBlock, PVOID FileInformation,
                                ULONG Length, FILE_INFORMATION_CLASS FileInformationClass);
// FileInformation must hold the record for the class given, and Length its size including a
// trailing name.
NTSTATUS ZwSetInformationFile(HANDLE FileHandle, PIO_STATUS_BLOCK IoStatusBlock, PVOID FileInformation,
                              ULONG Length, FILE_INFORMATION_CLASS FileInformationClass);
// Each call continues where the last one on this handle stopped, until STATUS_NO_MORE_FILES.
// RestartScan begins again from the first entry; one answer may hold several entries chained by
// NextEntryOffset.
NTSTATUS ZwQueryDirectoryFile(HANDLE FileHandle, HANDLE Event, PIO_APC_ROUTINE ApcRoutine, PVOID ApcContext,
                              PIO_STATUS_BLOCK IoStatusBlock, PVOID FileInformation, ULONG Length,
                              FILE_INFORMATION_CLASS FileInformationClass, BOOLEAN ReturnSingleEntry,
                              PUNICODE_STRING FileName, BOOLEAN RestartScan);
NTSTATUS ZwQueryVolumeInformationFile(HANDLE FileHandle, PIO_STATUS_BLOCK IoStatusBlock, PVOID FsInformation,
                                      ULONG Length, FS_INFORMATION_CLASS FsInformationClass);
NTSTATUS ZwSetVolumeInformationFile(HANDLE FileHandle, PIO_STATUS_BLOCK IoStatusBlock, PVOID FsInformation,
                                    ULONG Length, FS_INFORMATION_CLASS FsInformationClass);
// Goes to the device's control dispatch, while ZwFsControlFile reaches the file system's; the two
// codes travel under different major functions.
NTSTATUS ZwDeviceIoControlFile(HANDLE FileHandle, HANDLE Event, PIO_APC_ROUTINE ApcRoutine, PVOID ApcContext,
                               PIO_STATUS_BLOCK IoStatusBlock, ULONG IoControlCode, PVOID InputBuffer,
                               ULONG InputBufferLength, PVOID OutputBuffer, ULONG OutputBufferLength);
NTSTATUS ZwFsControlFile(HANDLE FileHandle, HANDLE Event, PIO_APC_ROUTINE ApcRoutine, PVOID ApcContext,
                         PIO_STATUS_BLOCK IoStatusBlock, ULONG FsControlCode, PVOID InputBuffer,
                         ULONG InputBufferLength, PVOID OutputBuffer, ULONG OutputBufferLength);

#define SYMBOLIC_LINK_QUERY 0x0001
#define SYMBOLIC_LINK_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | 0x1)

NTSTATUS ZwOpenSymbolicLinkObject(PHANDLE LinkHandle, ACCESS_MASK DesiredAccess,
                                  POBJECT_ATTRIBUTES ObjectAttributes);
// LinkTarget must arrive with a buffer and its MaximumLength. If that is too small the call fails,
// and ReturnedLength tells how much to allocate for a second try.
NTSTATUS ZwQuerySymbolicLinkObject(HANDLE LinkHandle, PUNICODE_STRING LinkTarget, PULONG ReturnedLength);

#define DIRECTORY_QUERY 0x0001
#define DIRECTORY_TRAVERSE 0x0002
#define DIRECTORY_CREATE_OBJECT 0x0004
#define DIRECTORY_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | 0xF)

// The directory stays named after its handle closes only with OBJ_PERMANENT; here every directory
// is permanent until the kernel goes.
NTSTATUS ZwCreateDirectoryObject(PHANDLE DirectoryHandle, ACCESS_MASK DesiredAccess,
                                 POBJECT_ATTRIBUTES ObjectAttributes);

// The security of an object a handle is open on, as a self-relative descriptor.
NTSTATUS ZwQuerySecurityObject(HANDLE Handle, SECURITY_INFORMATION SecurityInformation,
                               PSECURITY_DESCRIPTOR SecurityDescriptor, ULONG Length, PULONG LengthNeeded);
// SecurityInformation names the parts to replace; parts of the descriptor it does not name are
// left out of account.
NTSTATUS ZwSetSecurityObject(HANDLE Handle, SECURITY_INFORMATION SecurityInformation,
                             PSECURITY_DESCRIPTOR SecurityDescriptor);

// One named stream of a file in a FileStreamInformation answer; records are 8-byte aligned.
typedef struct alignas(8) _FILE_STREAM_INFORMATION {
    // Zero in the last record. The name starts at 24, so a seven-character name ends at 24 + 14 =
    // 38 and the next record begins at 40.
    ULONG NextEntryOffset;
    // In bytes, with no terminator counted; divide by two for characters.
    ULONG StreamNameLength;
    LARGE_INTEGER StreamSize;
    LARGE_INTEGER StreamAllocationSize;
    WCHAR StreamName[1];
} FILE_STREAM_INFORMATION, *PFILE_STREAM_INFORMATION;
// One character ends at 26 and the alignment rounds the size to 32, so measure a record from
// offsetof(StreamName) and not from sizeof.
static_assert(sizeof(FILE_STREAM_INFORMATION) == 32 && offsetof(FILE_STREAM_INFORMATION, StreamSize) == 8 &&
              offsetof(FILE_STREAM_INFORMATION, StreamAllocationSize) == 16 &&
              offsetof(FILE_STREAM_INFORMATION, StreamName) == 24);
