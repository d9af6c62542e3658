// Kernel base types: status values, counted strings, list heads and object attributes.
#pragma once

#include "windef.h"

#include <cstddef>

#define NTAPI
#define NTSYSAPI
#define IN
#define OUT
#define OPTIONAL

// Supplies the shared vocabulary of kernel-mode code: signed status values, counted strings,
// intrusive linked lists, object attributes and the binary layout of security data. A list owns no
// storage: a LIST_ENTRY sits inside the caller's record, the inline functions relink its
// neighbours, and CONTAINING_RECORD leads from the link back to the record. A head has to pass
// through InitializeListHead before the other list functions see it, because they follow its links
// without a null test. They take no lock either, so callers that share a list must serialise
// access. Security records that travel as raw bytes are packed, with their offsets asserted.
typedef LONG NTSTATUS;
typedef NTSTATUS *PNTSTATUS;
typedef short CSHORT;
typedef ULONG ACCESS_MASK, *PACCESS_MASK;
typedef ULONG LOGICAL;
typedef char *PSZ;
typedef const char *PCSZ;
typedef BOOLEAN *PBOOLEAN;
typedef UCHAR *PUCHAR;
typedef USHORT *PUSHORT;
typedef LONGLONG *PLONGLONG;
typedef ULONGLONG *PULONGLONG;
typedef SIZE_T *PSIZE_T;
typedef ULONG_PTR *PULONG_PTR;
typedef LONG KPRIORITY;

// The four severity classes of a status value live in its top two bits.
#define NT_SUCCESS(Status) (static_cast<NTSTATUS>(Status) >= 0)
// The cast to ULONG makes the shift bring in zeros: 0xC0000005 gives 3, an error, and 0x80000005
// gives 2, a warning. A signed shift would copy the sign bit down and match neither. Informational
// values are non-negative, so they also pass NT_SUCCESS; warnings don't.
#define NT_INFORMATION(Status) ((static_cast<ULONG>(Status) >> 30) == 1)
#define NT_WARNING(Status) ((static_cast<ULONG>(Status) >> 30) == 2)
#define NT_ERROR(Status) ((static_cast<ULONG>(Status) >> 30) == 3)

#include "ntstatus.h"

#define FIELD_OFFSET(type, field) (static_cast<LONG>(offsetof(type, field)))
// Subtracts in bytes, hence the PCHAR: a member at offset 16 with address 0x1010 gives a record at
// 0x1000. Nothing checks that the address really is that member, so a bare list head yields a
// pointer to no record.
#define CONTAINING_RECORD(address, type, field) \
    (reinterpret_cast<type *>(reinterpret_cast<PCHAR>(address) - offsetof(type, field)))
#define ARGUMENT_PRESENT(ArgumentPointer) ((ArgumentPointer) != nullptr)
#define UNREFERENCED_PARAMETER(P) ((void)(P))

// Counts are bytes, not characters: "abc" has Length 6 and needs a MaximumLength of 8 to hold a
// terminator too. Code reading Buffer must stop at Length, as a NUL need not follow.
typedef struct _UNICODE_STRING {
    USHORT Length;        // bytes, without a terminating NUL
    USHORT MaximumLength; // bytes the buffer holds
    PWSTR Buffer;
} UNICODE_STRING, *PUNICODE_STRING;
typedef const UNICODE_STRING *PCUNICODE_STRING;

typedef struct _STRING {
    USHORT Length;
    USHORT MaximumLength;
    PCHAR Buffer;
} STRING, ANSI_STRING, *PSTRING, *PANSI_STRING;
typedef const STRING *PCANSI_STRING;

// Serves as both head and link. The links form a ring, so a walk ends on coming back to the head,
// not on a null pointer.
typedef struct _LIST_ENTRY {
    struct _LIST_ENTRY *Flink;
    struct _LIST_ENTRY *Blink;
} LIST_ENTRY, *PLIST_ENTRY;

typedef struct _SINGLE_LIST_ENTRY {
    struct _SINGLE_LIST_ENTRY *Next;
} SINGLE_LIST_ENTRY, *PSINGLE_LIST_ENTRY;

// An empty list is a head that points at itself both ways. Calling this on a filled list drops its
// entries without changing their links.
inline void InitializeListHead(PLIST_ENTRY ListHead)
{
    ListHead->Flink = ListHead->Blink = ListHead;
}

inline BOOLEAN IsListEmpty(const LIST_ENTRY *ListHead)
{
    return ListHead->Flink == ListHead;
}

// Works from the neighbours alone, so the head isn't needed. The result is true when both
// neighbours are the same node, as when a lone entry has the head on each side and the list is now
// empty. Entry keeps its old links, so removing it twice would write through stale pointers.
inline BOOLEAN RemoveEntryList(PLIST_ENTRY Entry)
{
    PLIST_ENTRY next = Entry->Flink;
    PLIST_ENTRY previous = Entry->Blink;
    previous->Flink = next;
    next->Blink = previous;
    return next == previous;
}

// On an empty list the entry found is the head itself, which is returned as if it were an entry.
// Callers therefore test IsListEmpty first.
inline PLIST_ENTRY RemoveHeadList(PLIST_ENTRY ListHead)
{
    PLIST_ENTRY entry = ListHead->Flink;
    RemoveEntryList(entry);
    return entry;
}

// Paired with InsertTailList this gives last in, first out, where RemoveHeadList gives a queue. An
// empty list returns its head here too.
inline PLIST_ENTRY RemoveTailList(PLIST_ENTRY ListHead)
{
    PLIST_ENTRY entry = ListHead->Blink;
    RemoveEntryList(entry);
    return entry;
}

// Entry must not be on a list already, since its old neighbours would go on pointing at it. In an
// empty list the last node is the head, so setting last->Flink also sets the head's Flink and no
// special case is needed.
inline void InsertTailList(PLIST_ENTRY ListHead, PLIST_ENTRY Entry)
{
    PLIST_ENTRY last = ListHead->Blink;
    Entry->Flink = ListHead;
    Entry->Blink = last;
    last->Flink = Entry;
    ListHead->Blink = Entry;
}

inline void InsertHeadList(PLIST_ENTRY ListHead, PLIST_ENTRY Entry)
{
    PLIST_ENTRY first = ListHead->Flink;
    Entry->Flink = first;
    Entry->Blink = ListHead;
    first->Blink = Entry;
    ListHead->Flink = Entry;
}

// Object attributes: how a Zw call names the object it opens.
#define OBJ_INHERIT 0x00000002L
#define OBJ_PERMANENT 0x00000010L
#define OBJ_EXCLUSIVE 0x00000020L
#define OBJ_CASE_INSENSITIVE 0x00000040L
#define OBJ_OPENIF 0x00000080L
#define OBJ_OPENLINK 0x00000100L
#define OBJ_KERNEL_HANDLE 0x00000200L
#define OBJ_FORCE_ACCESS_CHECK 0x00000400L

// Holds pointers rather than copies, so the name and descriptor must stay valid for as long as the
// record is used.
typedef struct _OBJECT_ATTRIBUTES {
    ULONG Length;
    HANDLE RootDirectory;
    PUNICODE_STRING ObjectName;
    ULONG Attributes;
    PVOID SecurityDescriptor;
    PVOID SecurityQualityOfService;
} OBJECT_ATTRIBUTES, *POBJECT_ATTRIBUTES;
typedef const OBJECT_ATTRIBUTES *PCOBJECT_ATTRIBUTES;

// Sets all six fields, so the record needs no clearing beforehand. The arguments run name,
// attributes, root, which is not the field order. A quality of service has to be stored after this
// call, which nulls it.
inline void InitializeObjectAttributes(POBJECT_ATTRIBUTES p, PUNICODE_STRING n, ULONG a, HANDLE r, PVOID s)
{
    p->Length = sizeof(OBJECT_ATTRIBUTES);
    p->RootDirectory = r;
    p->Attributes = a;
    p->ObjectName = n;
    p->SecurityDescriptor = s;
    p->SecurityQualityOfService = nullptr;
}

// Generic and standard access rights.
#define DELETE 0x00010000L
#define READ_CONTROL 0x00020000L
#define WRITE_DAC 0x00040000L
#define WRITE_OWNER 0x00080000L
#define SYNCHRONIZE 0x00100000L
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_EXECUTE READ_CONTROL
// STANDARD_RIGHTS_REQUIRED covers the four rights from DELETE to WRITE_OWNER; this adds
// SYNCHRONIZE: 0x000F0000 | 0x00100000.
#define STANDARD_RIGHTS_ALL 0x001F0000L
#define MAXIMUM_ALLOWED 0x02000000L
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define GENERIC_EXECUTE 0x20000000L
#define GENERIC_ALL 0x10000000L

// Security: identifiers, access lists and descriptors, as both sides of the machine read them.
typedef DWORD SECURITY_INFORMATION, *PSECURITY_INFORMATION;
#define OWNER_SECURITY_INFORMATION 0x00000001L
#define GROUP_SECURITY_INFORMATION 0x00000002L
#define DACL_SECURITY_INFORMATION 0x00000004L
#define SACL_SECURITY_INFORMATION 0x00000008L

typedef PVOID PSID;
typedef PVOID PSECURITY_DESCRIPTOR;
typedef WORD SECURITY_DESCRIPTOR_CONTROL, *PSECURITY_DESCRIPTOR_CONTROL;

#define SID_REVISION 1
#define SID_MAX_SUB_AUTHORITIES 15
// Eight bytes ahead of SubAuthority plus 15 sub-authorities of four bytes: 8 + 60 = 68.
#define SECURITY_MAX_SID_SIZE 68
#define ACL_REVISION 2
#define ACL_REVISION_DS 4
#define ACCESS_ALLOWED_ACE_TYPE 0x0
#define ACCESS_DENIED_ACE_TYPE 0x1
#define SYSTEM_AUDIT_ACE_TYPE 0x2
#define OBJECT_INHERIT_ACE 0x1
#define CONTAINER_INHERIT_ACE 0x2
#define NO_PROPAGATE_INHERIT_ACE 0x4
#define INHERIT_ONLY_ACE 0x8
#define INHERITED_ACE 0x10
#define VALID_INHERIT_FLAGS 0x1F
#define SECURITY_DESCRIPTOR_REVISION 1
#define SE_OWNER_DEFAULTED 0x0001
#define SE_GROUP_DEFAULTED 0x0002
#define SE_DACL_PRESENT 0x0004
#define SE_DACL_DEFAULTED 0x0008
#define SE_SACL_PRESENT 0x0010
#define SE_SACL_DEFAULTED 0x0020
// Tells the two descriptor layouts below apart. Both keep Control at offset 2, so it can be read
// before choosing between offsets and pointers.
#define SE_SELF_RELATIVE 0x8000

#pragma pack(push, 1)
typedef struct _SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
} SID_IDENTIFIER_AUTHORITY, *PSID_IDENTIFIER_AUTHORITY;
static_assert(sizeof(SID_IDENTIFIER_AUTHORITY) == 6);

typedef struct _SID {
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    // Declared with one element but holds SubAuthorityCount of them, so the real size is 8 + 4 *
    // count: 16 bytes for two, where sizeof gives 12.
    DWORD SubAuthority[1];
} SID, *PISID;
static_assert(sizeof(SID) == 12 && offsetof(SID, IdentifierAuthority) == 2 && offsetof(SID, SubAuthority) == 8);

typedef struct _ACL {
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
} ACL, *PACL;
static_assert(sizeof(ACL) == 8 && offsetof(ACL, AclSize) == 2 && offsetof(ACL, AceCount) == 4);

typedef struct _ACE_HEADER {
    BYTE AceType;
    BYTE AceFlags;
    // Size of the whole entry including its SID, and so the step to the next entry in the list.
    WORD AceSize;
} ACE_HEADER, *PACE_HEADER;
static_assert(sizeof(ACE_HEADER) == 4 && offsetof(ACE_HEADER, AceSize) == 2);

typedef struct _ACCESS_ALLOWED_ACE {
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    // First four bytes of the SID itself, not a pointer to it. An entry with a 16-byte SID takes 8
    // + 16 = 24 bytes.
    DWORD SidStart;
} ACCESS_ALLOWED_ACE, *PACCESS_ALLOWED_ACE;
static_assert(sizeof(ACCESS_ALLOWED_ACE) == 12 && offsetof(ACCESS_ALLOWED_ACE, Mask) == 4 &&
              offsetof(ACCESS_ALLOWED_ACE, SidStart) == 8);

// The descriptor as one block: its parts are at offsets from its start.
typedef struct _SECURITY_DESCRIPTOR_RELATIVE {
    BYTE Revision;
    BYTE Sbz1;
    SECURITY_DESCRIPTOR_CONTROL Control;
    DWORD Owner;
    DWORD Group;
    DWORD Sacl;
    DWORD Dacl;
} SECURITY_DESCRIPTOR_RELATIVE, *PISECURITY_DESCRIPTOR_RELATIVE;
static_assert(sizeof(SECURITY_DESCRIPTOR_RELATIVE) == 20 && offsetof(SECURITY_DESCRIPTOR_RELATIVE, Owner) == 4 &&
              offsetof(SECURITY_DESCRIPTOR_RELATIVE, Sacl) == 12 && offsetof(SECURITY_DESCRIPTOR_RELATIVE, Dacl) == 16);
#pragma pack(pop)

// The descriptor as the caller builds it: its parts are pointers into the caller's memory.
typedef struct _SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    SECURITY_DESCRIPTOR_CONTROL Control;
    PSID Owner;
    PSID Group;
    PACL Sacl;
    PACL Dacl;
} SECURITY_DESCRIPTOR, *PISECURITY_DESCRIPTOR;
// Owner falls at 8 only with 8-byte pointers, which leave four bytes of padding after Control; the
// total is then 8 + 32 = 40.
static_assert(sizeof(SECURITY_DESCRIPTOR) == 8 + 4 * sizeof(void *) && offsetof(SECURITY_DESCRIPTOR, Owner) == 8 &&
              offsetof(SECURITY_DESCRIPTOR, Dacl) == 8 + 3 * sizeof(void *));
#define SECURITY_DESCRIPTOR_MIN_LENGTH (sizeof(SECURITY_DESCRIPTOR))

#pragma pack(push, 4)
// Two 32-bit halves need only 4-byte alignment, which keeps LUID_AND_ATTRIBUTES at 12 bytes
// instead of 16.
typedef struct _LUID {
    DWORD LowPart;
    LONG HighPart;
} LUID, *PLUID;
static_assert(sizeof(LUID) == 8 && offsetof(LUID, HighPart) == 4);

typedef struct _LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes;
} LUID_AND_ATTRIBUTES, *PLUID_AND_ATTRIBUTES;
static_assert(sizeof(LUID_AND_ATTRIBUTES) == 12 && offsetof(LUID_AND_ATTRIBUTES, Attributes) == 8);
#pragma pack(pop)
#ifndef ACCESS_SYSTEM_SECURITY
#define ACCESS_SYSTEM_SECURITY 0x01000000L
#endif
