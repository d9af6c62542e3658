/*
 * Checks the security calls of Win32 from the process token through SIDs and access lists to whole
 * security descriptors, then ntdll's native calls and the hidden and system attributes of files.
 * The small owners Token and Sid release what they opened when a test's scope ends. Handles to the
 * process token share one state, so a test that enables a privilege must put it back, or a later
 * test in the same process that expects it disabled fails. Only the file attribute test runs on a
 * machine fixture.
 */
#include "OnAMachine.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace {

// Opens the process's token for one scope and closes it at the end. The default access allows both
// reading and adjusting; a test passes TOKEN_QUERY when it only reads or wants adjusting to be
// refused.
struct Token {
    HANDLE handle = nullptr;
    Token(DWORD access = TOKEN_ALL_ACCESS) { EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), access, &handle)); }
    ~Token() { CloseHandle(handle); }
};

// Looks the name up on the local system, which the null system name stands for. A failed lookup is
// reported and leaves a zero LUID, but the test goes on.
LUID privilege(const char *name)
{
    LUID luid{};
    EXPECT_TRUE(LookupPrivilegeValueA(nullptr, name, &luid)) << name;
    return luid;
}

// Asks twice: the first call has no buffer, must fail with ERROR_INSUFFICIENT_BUFFER and gives the
// length, and the second fills a buffer of that length. Pointers inside the result, such as the
// SID in a TOKEN_USER, point into the returned buffer, so the caller keeps it while using them.
std::vector<BYTE> token_information(HANDLE token, TOKEN_INFORMATION_CLASS type)
{
    DWORD length = 0;
    EXPECT_FALSE(GetTokenInformation(token, type, nullptr, 0, &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(length);
    EXPECT_TRUE(GetTokenInformation(token, type, buffer.data(), length, &length));
    return buffer;
}

// Walks the token's current privileges and compares both halves of the LUID. A result of 0 means
// held but disabled, while 0xFFFFFFFF means the token does not hold the privilege at all.
DWORD attributes_of(HANDLE token, LUID luid)
{
    auto buffer = token_information(token, TokenPrivileges);
    auto *list = reinterpret_cast<TOKEN_PRIVILEGES *>(buffer.data());
    for (DWORD i = 0; i < list->PrivilegeCount; ++i)
        if (list->Privileges[i].Luid.LowPart == luid.LowPart && list->Privileges[i].Luid.HighPart == luid.HighPart)
            return list->Privileges[i].Attributes;
    return 0xFFFFFFFF;
}

// TOKEN_PRIVILEGES is declared with room for one entry, so a single privilege needs no extra space
// behind the structure.
TOKEN_PRIVILEGES one_privilege(LUID luid, DWORD attributes)
{
    TOKEN_PRIVILEGES state{};
    state.PrivilegeCount = 1;
    state.Privileges[0] = {luid, attributes};
    return state;
}

// Owns a SID made by AllocateAndInitializeSid and gives it back with FreeSid. The authority is
// taken by value because the Windows constants are brace lists and the call needs an address. Of
// the eight sub-authority arguments only the first count are used; the tests here need at most
// two.
struct Sid {
    PSID sid = nullptr;
    Sid(SID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD first = 0, DWORD second = 0)
    {
        EXPECT_TRUE(AllocateAndInitializeSid(&authority, count, first, second, 0, 0, 0, 0, 0, 0, &sid));
    }
    ~Sid() { FreeSid(sid); }
};

} // namespace

TEST(ProcessToken, PrivilegesStartDisabledAndTheirPreviousStateRestoresThemExactly)
{
    Token token;
    LUID take_ownership = privilege(SE_TAKE_OWNERSHIP_NAME);
    LUID backup = privilege(SE_BACKUP_NAME);
    // SeTakeOwnershipPrivilege has the fixed value 9 on Windows.
    EXPECT_EQ(take_ownership.LowPart, 9u);
    EXPECT_EQ(attributes_of(token.handle, take_ownership), 0u);
    EXPECT_EQ(attributes_of(token.handle, privilege(SE_CHANGE_NOTIFY_NAME)),
              static_cast<DWORD>(SE_PRIVILEGE_ENABLED | SE_PRIVILEGE_ENABLED_BY_DEFAULT));

    // Two privileges at once; the previous state lists both as they were.
    std::vector<BYTE> asked(sizeof(TOKEN_PRIVILEGES) + sizeof(LUID_AND_ATTRIBUTES));
    // TOKEN_PRIVILEGES takes 16 bytes, a count of 4 and one entry of 12, so a second entry makes
    // the buffer 28 bytes long.
    auto *state = reinterpret_cast<TOKEN_PRIVILEGES *>(asked.data());
    state->PrivilegeCount = 2;
    state->Privileges[0] = {take_ownership, SE_PRIVILEGE_ENABLED};
    // The entries begin at byte 4, right after the count, so index 1 lands at byte 16. It is
    // reached through the buffer because the structure declares a single entry.
    reinterpret_cast<LUID_AND_ATTRIBUTES *>(asked.data() + 4)[1] = {backup, SE_PRIVILEGE_ENABLED};
    std::vector<BYTE> previous(asked.size());
    DWORD length = 0;
    // A marker that the call must replace: AdjustTokenPrivileges sets the last error on success
    // too, to tell whether all privileges were assigned.
    SetLastError(12345);
    ASSERT_TRUE(AdjustTokenPrivileges(token.handle, FALSE, state, static_cast<DWORD>(previous.size()),
                                      reinterpret_cast<TOKEN_PRIVILEGES *>(previous.data()), &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // Two changed privileges need 4 + 2 * 12 = 28 bytes, the full size given.
    EXPECT_EQ(length, previous.size());
    EXPECT_EQ(reinterpret_cast<TOKEN_PRIVILEGES *>(previous.data())->PrivilegeCount, 2u);
    {
        Token other(TOKEN_QUERY); // another handle sees the same token
        EXPECT_EQ(attributes_of(other.handle, take_ownership), static_cast<DWORD>(SE_PRIVILEGE_ENABLED));
        EXPECT_EQ(attributes_of(other.handle, backup), static_cast<DWORD>(SE_PRIVILEGE_ENABLED));
    }

    // Enabling what is enabled changes nothing, so its previous state is empty.
    TOKEN_PRIVILEGES again = one_privilege(take_ownership, SE_PRIVILEGE_ENABLED);
    TOKEN_PRIVILEGES unchanged{};
    ASSERT_TRUE(AdjustTokenPrivileges(token.handle, FALSE, &again, sizeof unchanged, &unchanged, &length));
    EXPECT_EQ(unchanged.PrivilegeCount, 0u);

    // The saved state is fed back as the new one, which disables both privileges again. No
    // previous state is asked for this time, so its length is 0 and both pointers are null.
    ASSERT_TRUE(AdjustTokenPrivileges(token.handle, FALSE, reinterpret_cast<TOKEN_PRIVILEGES *>(previous.data()), 0,
                                      nullptr, nullptr));
    EXPECT_EQ(attributes_of(token.handle, take_ownership), 0u);
    EXPECT_EQ(attributes_of(token.handle, backup), 0u);
}

TEST(ProcessToken, APrivilegeNotHeldIsNotAllAssignedYetTheCallSucceeds)
{
    Token token;
    LUID create_token = privilege(SE_CREATE_TOKEN_NAME);
    TOKEN_PRIVILEGES state = one_privilege(create_token, SE_PRIVILEGE_ENABLED);
    TOKEN_PRIVILEGES previous{};
    DWORD length = 0;
    // The call returns TRUE although nothing was enabled, so only the last error tells a caller
    // that the privilege is not held. The previous state lists changed privileges and therefore
    // stays empty.
    EXPECT_TRUE(AdjustTokenPrivileges(token.handle, FALSE, &state, sizeof previous, &previous, &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ALL_ASSIGNED));
    EXPECT_EQ(previous.PrivilegeCount, 0u);
}

TEST(ProcessToken, BadRequestsFailAsWindowsFailsThem)
{
    LUID luid{};
    EXPECT_FALSE(LookupPrivilegeValueA(nullptr, "SeNoSuchPrivilege", &luid));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
    EXPECT_TRUE(LookupPrivilegeValueA(nullptr, "setakeownershipprivilege", &luid)) << "names ignore case";

    // Adjusting needs TOKEN_ADJUST_PRIVILEGES, which a handle opened for TOKEN_QUERY lacks.
    Token query_only(TOKEN_QUERY);
    TOKEN_PRIVILEGES state = one_privilege(privilege(SE_BACKUP_NAME), SE_PRIVILEGE_ENABLED);
    EXPECT_FALSE(AdjustTokenPrivileges(query_only.handle, FALSE, &state, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    Token token;
    TOKEN_PRIVILEGES previous{};
    DWORD length = 0;
    // A previous state too short for what changes fails and changes nothing.
    EXPECT_FALSE(AdjustTokenPrivileges(token.handle, FALSE, &state, 4, &previous, &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Four bytes hold the count alone, while the one privilege that would change needs 16. The
    // length reports that need, and the privilege is still disabled afterwards.
    EXPECT_EQ(length, sizeof(TOKEN_PRIVILEGES));
    EXPECT_EQ(attributes_of(token.handle, privilege(SE_BACKUP_NAME)), 0u);

    HANDLE none = nullptr;
    EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(0x1234), TOKEN_QUERY, &none));
    EXPECT_FALSE(GetTokenInformation(reinterpret_cast<HANDLE>(0x1234), TokenUser, nullptr, 0, &length));
    // This error belongs to GetTokenInformation, the later of the two calls with a handle that was
    // never opened.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(ProcessToken, TheUserIsOneDomainUserOfTheMachine)
{
    Token token;
    auto buffer = token_information(token.handle, TokenUser);
    PSID user = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
    ASSERT_TRUE(IsValidSid(user));
    auto *sid = static_cast<SID *>(user);
    // A domain user's SID has five sub-authorities: the 21 checked below, three that identify the
    // domain or machine, and the user's own number.
    EXPECT_EQ(sid->SubAuthorityCount, 5);
    // The authority is six bytes with the most significant first, so the NT authority's 5 stands
    // in the last one.
    EXPECT_EQ(sid->IdentifierAuthority.Value[5], 5);
    EXPECT_EQ(sid->SubAuthority[0], static_cast<DWORD>(SECURITY_NT_NON_UNIQUE));
    DWORD rid;
    // Skips the 8 bytes before the sub-authorities and four of them at 4 bytes each, which gives
    // the fifth at byte 24. SID declares an array of one, so the bytes are copied out instead of
    // indexed.
    std::memcpy(&rid, reinterpret_cast<BYTE *>(user) + 8 + 4 * 4, sizeof rid);
    EXPECT_EQ(rid, 1000u);
    // A second query fills another buffer, and EqualSid compares the contents, so the user must be
    // the same on each query.
    auto again = token_information(token.handle, TokenUser);
    EXPECT_TRUE(EqualSid(user, reinterpret_cast<TOKEN_USER *>(again.data())->User.Sid));
}

TEST(SecurityIdentifiers, MadeComparedAndRefused)
{
    Sid everyone(SECURITY_WORLD_SID_AUTHORITY, 1, SECURITY_WORLD_RID);
    Sid administrators(SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
    // A SID takes 8 bytes plus 4 for each sub-authority: 12 with one, 16 with two.
    EXPECT_EQ(GetLengthSid(everyone.sid), 12u);
    EXPECT_EQ(GetLengthSid(administrators.sid), 16u);
    EXPECT_FALSE(EqualSid(everyone.sid, administrators.sid));
    Sid world_again(SECURITY_WORLD_SID_AUTHORITY, 1, SECURITY_WORLD_RID);
    EXPECT_TRUE(EqualSid(everyone.sid, world_again.sid));

    BYTE copy[16];
    // Eight bytes are fewer than the 16 needed; the copy below gets exactly 16.
    EXPECT_FALSE(CopySid(8, copy, administrators.sid));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_TRUE(CopySid(sizeof copy, copy, administrators.sid));
    EXPECT_TRUE(EqualSid(copy, administrators.sid));

    // The first byte is the revision, and 1 is the only valid one. The length of 12 fits the
    // single sub-authority, so the revision alone makes this SID invalid.
    BYTE bad_revision[12] = {2, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_FALSE(IsValidSid(bad_revision));
    EXPECT_EQ(GetLengthSid(bad_revision), 0u);
    EXPECT_FALSE(EqualSid(bad_revision, everyone.sid));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
    PSID none = nullptr;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    // A SID made by this call has at most eight sub-authorities, so nine are refused.
    EXPECT_FALSE(AllocateAndInitializeSid(&world, 9, 0, 0, 0, 0, 0, 0, 0, 0, &none));
}

TEST(AccessLists, OneEntrySizedAsTheEngineSizesItAndNoMore)
{
    Sid everyone(SECURITY_WORLD_SID_AUTHORITY, 1, SECURITY_WORLD_RID);
    // The entry's last DWORD is where its SID begins, so it is taken off before the SID's length
    // is added: 8 + 12 - 4 + 12 = 28.
    DWORD size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(everyone.sid);
    // The 8 spare bytes lie outside the size told to InitializeAcl, so the list must go by its own
    // size, not by the memory behind it.
    std::vector<BYTE> room(size + 8);
    auto *acl = reinterpret_cast<PACL>(room.data());
    ASSERT_TRUE(InitializeAcl(acl, size, ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, everyone.sid));
    EXPECT_TRUE(IsValidAcl(acl));
    EXPECT_EQ(acl->AceCount, 1);
    // The first entry filled the list, so another 20 bytes do not fit, and the count stays at one,
    // as the failing GetAce for index 1 shows.
    EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_READ, everyone.sid));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALLOTTED_SPACE_EXCEEDED));

    LPVOID entry = nullptr;
    ASSERT_TRUE(GetAce(acl, 0, &entry));
    auto *ace = static_cast<ACCESS_ALLOWED_ACE *>(entry);
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(ace->Header.AceFlags, 0);
    // Header and mask take 8 bytes and the SID 12.
    EXPECT_EQ(ace->Header.AceSize, 20);
    EXPECT_EQ(ace->Mask, static_cast<ACCESS_MASK>(GENERIC_ALL));
    EXPECT_TRUE(EqualSid(&ace->SidStart, everyone.sid));
    EXPECT_FALSE(GetAce(acl, 1, &entry));

    struct Case {
        const char *what;
        DWORD length;
        DWORD revision;
    };
    // Valid revisions run from 2 to 4, so 1 and 5 are the nearest values outside. The header alone
    // takes 8 bytes.
    const Case bad[] = {{"shorter than a header", 4, ACL_REVISION}, {"revision 1", 64, 1}, {"revision 5", 64, 5}};
    for (const Case &c : bad)
        EXPECT_FALSE(InitializeAcl(acl, c.length, c.revision)) << c.what;
}

TEST(SecurityDescriptors, AnAbsoluteOneBecomesSelfRelativeAndReadsTheSame)
{
    Sid administrators(SECURITY_NT_AUTHORITY, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
    Sid everyone(SECURITY_WORLD_SID_AUTHORITY, 1, SECURITY_WORLD_RID);
    BYTE acl_room[64];
    auto *acl = reinterpret_cast<PACL>(acl_room);
    ASSERT_TRUE(InitializeAcl(acl, sizeof acl_room, ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, everyone.sid));

    // An absolute descriptor holds pointers to its owner and list, so both must outlive it.
    SECURITY_DESCRIPTOR absolute;
    ASSERT_TRUE(InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&absolute, administrators.sid, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&absolute, TRUE, acl, FALSE));
    EXPECT_TRUE(IsValidSecurityDescriptor(&absolute));

    DWORD length = 0;
    // A call without a buffer fails but gives the length needed.
    EXPECT_FALSE(MakeSelfRelativeSD(&absolute, nullptr, &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The header takes 20 bytes, the owner 16 and the list 64. The list counts with its full
    // declared size, although its one entry uses only 28 bytes of it.
    EXPECT_EQ(length, 20u + 16u + 64u);
    EXPECT_EQ(GetSecurityDescriptorLength(&absolute), length);
    std::vector<BYTE> relative(length);
    ASSERT_TRUE(MakeSelfRelativeSD(&absolute, relative.data(), &length));

    PSID owner = nullptr;
    // Starts as TRUE so that the FALSE expected below must come from the call.
    BOOL defaulted = TRUE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(relative.data(), &owner, &defaulted));
    EXPECT_TRUE(EqualSid(owner, administrators.sid));
    EXPECT_FALSE(defaulted);
    BOOL present = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(relative.data(), &present, &dacl, &defaulted));
    EXPECT_TRUE(present);
    ASSERT_NE(dacl, nullptr);
    // The owner and the list read here lie inside the relative buffer; comparing AclSize bytes
    // covers the unused tail too.
    EXPECT_EQ(std::memcmp(dacl, acl, acl->AclSize), 0);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(relative.data(), &control, &revision));
    EXPECT_EQ(control, SE_DACL_PRESENT | SE_SELF_RELATIVE);

    // A self-relative descriptor is changed by no call.
    EXPECT_FALSE(SetSecurityDescriptorOwner(relative.data(), everyone.sid, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
    EXPECT_FALSE(MakeSelfRelativeSD(relative.data(), relative.data(), &length));
}

TEST(SecurityDescriptors, MalformedPartsMakeTheDescriptorInvalid)
{
    SECURITY_DESCRIPTOR absolute;
    ASSERT_TRUE(InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION));
    EXPECT_TRUE(IsValidSecurityDescriptor(&absolute)) << "an empty descriptor is a valid one";
    // Claims 16 sub-authorities where a SID may have at most 15. Setting it as owner still
    // succeeds, and the fault shows when the whole descriptor is validated.
    BYTE bad_sid[12] = {1, 16, 0, 0, 0, 0, 0, 1};
    ASSERT_TRUE(SetSecurityDescriptorOwner(&absolute, bad_sid, FALSE));
    EXPECT_FALSE(IsValidSecurityDescriptor(&absolute));
    // More than enough room, so the failure below comes from the bad owner and not from the
    // length.
    DWORD length = 256;
    std::vector<BYTE> out(length);
    EXPECT_FALSE(MakeSelfRelativeSD(&absolute, out.data(), &length));

    // Takes the bad owner out, so that the list set next is the only reason left for the
    // descriptor to be invalid.
    ASSERT_TRUE(SetSecurityDescriptorOwner(&absolute, nullptr, FALSE));
    ACL bad_acl{ACL_REVISION, 0, sizeof(ACL), 1, 0}; // says one entry, has room for none
    ASSERT_TRUE(SetSecurityDescriptorDacl(&absolute, TRUE, &bad_acl, FALSE));
    EXPECT_FALSE(IsValidSecurityDescriptor(&absolute));
    // With no DACL present, what was given for it is not looked at.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&absolute, FALSE, &bad_acl, FALSE));
    EXPECT_TRUE(IsValidSecurityDescriptor(&absolute));
    // SECURITY_DESCRIPTOR_REVISION, which is 1, is the only revision accepted.
    EXPECT_FALSE(InitializeSecurityDescriptor(&absolute, 2));
}

TEST(NtdllModule, LoadsByNameAndGivesItsNativeCalls)
{
    HMODULE ntdll = LoadLibraryA("ntdll.dll");
    ASSERT_NE(ntdll, nullptr);
    using Query = NTSTATUS(NTAPI *)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
    using ToDosError = ULONG(NTAPI *)(NTSTATUS);
    // GetProcAddress gives a pointer of a general function type, which has to be cast to the true
    // signature, calling convention included, before it is called.
    auto query = reinterpret_cast<Query>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "NtQueryInformationFile")));
    auto to_dos_error = reinterpret_cast<ToDosError>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
    EXPECT_NE(GetProcAddress(ntdll, "NtFsControlFile"), nullptr);
    ASSERT_NE(query, nullptr);
    ASSERT_NE(to_dos_error, nullptr);
    EXPECT_EQ(to_dos_error(STATUS_BUFFER_OVERFLOW), static_cast<ULONG>(ERROR_MORE_DATA));
    IO_STATUS_BLOCK status_block{};
    BYTE buffer[64];
    // A native call returns its status directly, so the last error is not consulted.
    EXPECT_EQ(query(reinterpret_cast<HANDLE>(0x4321), &status_block, buffer, sizeof buffer, FileStreamInformation),
              STATUS_INVALID_HANDLE);
    EXPECT_TRUE(FreeLibrary(ntdll));
}

using FakeHostFolder = OnAMachine;

TEST_F(FakeHostFolder, HiddenAndSystemAttributesStayAfterTheyAreSet)
{
    HANDLE file = CreateFileA("C:\\secret.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The file was opened without sharing, so its handle is closed before the file is changed and
    // moved.
    CloseHandle(file);
    ASSERT_TRUE(SetFileAttributesA("C:\\secret.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(GetFileAttributesA("C:\\secret.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(MoveFileA("C:\\secret.txt", "C:\\moved.txt"));
    // The attributes belong to the file, not to its name, and must follow it through the move.
    EXPECT_EQ(GetFileAttributesA("C:\\moved.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    // FILE_ATTRIBUTE_NORMAL stands for no other attribute, so setting it clears hidden and system.
    ASSERT_TRUE(SetFileAttributesA("C:\\moved.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("C:\\moved.txt") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
}
