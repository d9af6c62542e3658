/*
 * Exercises the Win32 registry calls against a fresh in-process machine for each test: creating,
 * opening, querying, listing and deleting keys, access rights, and the merged view under
 * HKEY_CLASSES_ROOT. The fixture's helpers make or open keys and record the handles, which are
 * closed when the test ends. Most tests run as an administrator; a derived fixture repeats the
 * setup as an ordinary user to check what is refused. Calls expected to fail are made directly or
 * through the helper that returns the status, since the others treat failure as a test failure.
 */
#include "OnAMachine.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps the handles a test obtains through create and open, so tests need not close them even when
// an assertion ends them early.
class RegistryCalls : public OnAMachine {
protected:
    explicit RegistryCalls(bool administrator = true) : OnAMachine(administrator) {}
    // Runs before the base destructor uninstalls the kernel port, so these closes still reach the
    // machine. Results are ignored, because a test may have deleted the key behind a handle.
    ~RegistryCalls() override
    {
        for (HKEY key : opened)
            RegCloseKey(key);
    }

    // Expects success and asks for full access, so it suits setup only; a create that should be
    // refused calls RegCreateKeyExA itself.
    HKEY create(HKEY root, const char *path, DWORD *disposition = nullptr, DWORD options = REG_OPTION_NON_VOLATILE)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &key, disposition),
                  ERROR_SUCCESS)
            << path;
        opened.push_back(key);
        return key;
    }
    // Returns the status instead of checking it, so refusals can be tested, and records the handle
    // only when there is one.
    LSTATUS open(HKEY root, const char *path, REGSAM access, HKEY &key)
    {
        LSTATUS status = RegOpenKeyExA(root, path, 0, access, &key);
        if (status == ERROR_SUCCESS)
            opened.push_back(key);
        return status;
    }
    // Stores exactly the characters of the text with no terminating NUL, which is why the sizes
    // expected in these tests equal the text lengths. A failed assertion here leaves only this
    // helper, not the calling test.
    static void set_text(HKEY key, const char *name, const std::string &text)
    {
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.data()),
                                 static_cast<DWORD>(text.size())),
                  ERROR_SUCCESS);
    }
    static void set_dword(HKEY key, const char *name, DWORD value)
    {
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value)),
                  ERROR_SUCCESS);
    }
    // The value's bytes, or the error.
    static std::string text_of(HKEY key, const char *name, LSTATUS *status = nullptr)
    {
        char buffer[512] = {};
        DWORD size = sizeof(buffer);
        LSTATUS result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(buffer), &size);
        // A failed query also returns an empty string, so the status is the only way to tell it
        // from an empty value. Values over 512 bytes would count as failures.
        if (status)
            *status = result;
        return result == ERROR_SUCCESS ? std::string(buffer, size) : std::string();
    }

    // A handle closed by a test itself must be taken out of here, or the destructor closes it a
    // second time.
    std::vector<HKEY> opened;
};

TEST_F(RegistryCalls, CreateMakesEveryMissingKeyAndTellsWhetherItWasNew)
{
    DWORD disposition = 0;
    create(HKEY_CURRENT_USER, "Software\\Korvana\\Option", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    // The same path again: the call succeeds just as before, and only the disposition tells that
    // nothing was made.
    create(HKEY_CURRENT_USER, "Software\\Korvana\\Option", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    HKEY parent = nullptr;
    EXPECT_EQ(open(HKEY_CURRENT_USER, "Software\\Korvana", KEY_READ, parent), ERROR_SUCCESS);
    // A create below an open key, and the trailing backslash Windows tolerates.
    create(parent, "Option\\", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
}

TEST_F(RegistryCalls, OpenRefusesWhatIsMissingOrMalformed)
{
    create(HKEY_CURRENT_USER, "Software\\Korvana");
    struct Case {
        HKEY root;
        const char *path;
        LSTATUS status;
    };
    // Key names match regardless of case, and the user's and the machine's trees are separate. A
    // leading or doubled backslash is a bad path, not a missing key. An unknown or null root is an
    // invalid handle, whatever the path says.
    const Case cases[] = {
        {HKEY_CURRENT_USER, "Software\\Korvana", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "SOFTWARE\\korvana", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "Software\\Korvana\\Option", ERROR_FILE_NOT_FOUND},
        {HKEY_LOCAL_MACHINE, "Software\\Korvana", ERROR_FILE_NOT_FOUND},
        {HKEY_CURRENT_USER, "\\Software\\Korvana", ERROR_BAD_PATHNAME},
        {HKEY_CURRENT_USER, "Software\\\\Korvana", ERROR_BAD_PATHNAME},
        {reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)), "Software", ERROR_INVALID_HANDLE},
        {nullptr, "Software", ERROR_INVALID_HANDLE},
    };
    for (const Case &c : cases) {
        HKEY key = nullptr;
        EXPECT_EQ(open(c.root, c.path, KEY_READ, key), c.status) << c.path;
        // The handle starts as null and must stay so on failure.
        EXPECT_EQ(key != nullptr, c.status == ERROR_SUCCESS) << c.path;
    }
}

TEST_F(RegistryCalls, QueryGivesSizesAndLeavesAShortBufferAlone)
{
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Korvana");
    set_text(key, "RuningPath", "C:\\Korvana");
    struct Case {
        const char *what;
        bool with_buffer;
        DWORD size;
        LSTATUS status;
        DWORD size_after;
        bool filled;
    };
    // The value is ten bytes long. With no buffer the incoming size does not matter and the call
    // succeeds with 10; a buffer of 9 gets ERROR_MORE_DATA, the needed size of 10 and no partial
    // data.
    const Case cases[] = {
        {"no buffer gives the size", false, 0, ERROR_SUCCESS, 10, false},
        {"no buffer with any size", false, 3, ERROR_SUCCESS, 10, false},
        {"exact buffer", true, 10, ERROR_SUCCESS, 10, true},
        {"larger buffer", true, 64, ERROR_SUCCESS, 10, true},
        {"one byte short", true, 9, ERROR_MORE_DATA, 10, false},
        {"empty buffer", true, 0, ERROR_MORE_DATA, 10, false},
    };
    for (const Case &c : cases) {
        char buffer[64];
        // The filler shows which bytes the call wrote, including one past the value's end.
        std::memset(buffer, '#', sizeof(buffer));
        DWORD size = c.size;
        DWORD type = 0;
        // The name differs in case from the one stored, and must still be found.
        LSTATUS status = RegQueryValueExA(key, "runingpath", nullptr, &type,
                                          c.with_buffer ? reinterpret_cast<BYTE *>(buffer) : nullptr, &size);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(size, c.size_after) << c.what;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << c.what;
        // Stored as given: ten characters and no terminator after them.
        std::string expected = c.filled ? "C:\\Korvana#" : "###########";
        EXPECT_EQ(std::string(buffer, 11), expected) << c.what;
    }
    DWORD size = 4;
    BYTE data[4];
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, data, &size), ERROR_FILE_NOT_FOUND);
    // A buffer without a size is refused, since its length is unknown. With neither, the call just
    // tells whether the value exists.
    EXPECT_EQ(RegQueryValueExA(key, "RuningPath", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "RuningPath", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
}

TEST_F(RegistryCalls, ValuesKeepTheirTypeAndBytes)
{
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Korvana\\Option");
    const BYTE binary[] = {0, 1, 2, 0xFF};
    // The literal adds its own NUL to the two written here, so sizeof gives 4 + 4 + 1 = 9 bytes,
    // including the empty string that ends the list.
    const char multi[] = "one\0two\0";
    // 257 is 0x101, stored little-endian as 01 01 00 00.
    DWORD flag = 257;
    ASSERT_EQ(RegSetValueExA(key, "AutoSave", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&flag), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, binary, sizeof(binary)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE *>(multi), sizeof(multi)),
              ERROR_SUCCESS);
    // A null name means the key's default value, read back below under an empty name. The length
    // of 5 includes the NUL, which is therefore stored as well.
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>("dflt"), 5), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Empty", 0, REG_SZ, nullptr, 0), ERROR_SUCCESS);
    // Null data is accepted with a length of zero, as in the line above, but not when four bytes
    // are promised.
    EXPECT_EQ(RegSetValueExA(key, "Bad", 0, REG_SZ, nullptr, 4), ERROR_NOACCESS);
    struct Case {
        const char *name;
        DWORD type;
        std::string bytes;
    };
    const Case cases[] = {
        {"AutoSave", REG_DWORD, std::string("\x01\x01\x00\x00", 4)},
        {"BLOB", REG_BINARY, std::string("\x00\x01\x02\xFF", 4)},
        {"List", REG_MULTI_SZ, std::string(multi, sizeof(multi))},
        {"", REG_SZ, std::string("dflt\0", 5)},
        {"Empty", REG_SZ, ""},
    };
    for (const Case &c : cases) {
        BYTE data[32];
        DWORD size = sizeof(data), type = 0;
        ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, data, &size), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<char *>(data), size), c.bytes) << c.name;
    }
    // A flag of 257 reads as 1 by its low byte.
    BYTE low[8] = {};
    DWORD size = 4;
    ASSERT_EQ(RegQueryValueExA(key, "AutoSave", nullptr, nullptr, low, &size), ERROR_SUCCESS);
    EXPECT_EQ(low[0], 1);

    // Deletes under a name in another case; the second attempt then finds nothing, which proves it
    // was the same value.
    EXPECT_EQ(RegDeleteValueA(key, "autosave"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "AutoSave"), ERROR_FILE_NOT_FOUND);
    LSTATUS status = 0;
    text_of(key, "AutoSave", &status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryCalls, AKeyWithSubkeysCannotBeDeleted)
{
    create(HKEY_CURRENT_USER, "Software\\Korvana\\Option");
    HKEY option = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Korvana\\Option", KEY_ALL_ACCESS, option), ERROR_SUCCESS);
    // Refused while the subkey exists. The same call succeeds further down, once the subkey has
    // been deleted.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Korvana"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Korvana\\Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "software\\korvana\\OPTION"), ERROR_SUCCESS);
    // A handle still open on the deleted key finds it gone.
    EXPECT_EQ(RegSetValueExA(option, "x", 0, REG_SZ, reinterpret_cast<const BYTE *>("y"), 1), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Korvana"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(open(HKEY_CURRENT_USER, "Software\\Korvana", KEY_READ, gone), ERROR_FILE_NOT_FOUND);
    // An empty path names the root itself, which may not be deleted.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryCalls, EnumerationListsSubkeysByNameAndValuesAsMade)
{
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Korvana");
    // Made out of alphabetical order, so the sorted list below cannot be mere creation order.
    for (const char *name : {"zeta", "Alpha", "beta"})
        create(key, name);
    set_text(key, "Second", "2");
    set_text(key, "First", "1");
    std::vector<std::string> names;
    char name[16];
    for (DWORD i = 0;; ++i) {
        // Reset on each round, because the call replaces the buffer's size with the name's length,
        // without the NUL. Left alone, a short name would make the next, longer one fail.
        DWORD length = sizeof(name);
        FILETIME written{};
        LSTATUS status = RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, &written);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(length, std::strlen(name));
        // A high half that is not zero shows that the write time was really filled in.
        EXPECT_NE(written.dwHighDateTime, 0u);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
    DWORD tight = 5; // "Alpha" needs room for its NUL
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &tight, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    std::vector<std::string> values;
    for (DWORD i = 0;; ++i) {
        // With a null data pointer the size is only an output, so starting from 0 is no error
        // here.
        DWORD length = sizeof(name), type = 0, size = 0;
        LSTATUS status = RegEnumValueA(key, i, name, &length, nullptr, &type, nullptr, &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(size, 1u);
        values.push_back(name);
    }
    // Values come in the order they were set, unlike subkeys.
    EXPECT_EQ(values, (std::vector<std::string>{"Second", "First"}));
    BYTE data[1];
    DWORD length = sizeof(name), size = 0;
    // With a data pointer the size of 0 is taken as the room available, so the one-byte value does
    // not fit, and its size is still reported.
    EXPECT_EQ(RegEnumValueA(key, 0, name, &length, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 1u);
}

TEST_F(RegistryCalls, AHandleDoesOnlyWhatItWasOpenedFor)
{
    create(HKEY_CURRENT_USER, "Software\\Korvana");
    HKEY reading = nullptr;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Korvana", KEY_READ, reading), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(reading, "x", 0, REG_SZ, reinterpret_cast<const BYTE *>("y"), 1), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    // Making a subkey needs a right on the parent handle that KEY_READ does not include, whatever
    // access is asked for the new key.
    EXPECT_EQ(RegCreateKeyExA(reading, "Option", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    HKEY writing = nullptr;
    // KEY_SET_VALUE does not include reading, so this handle cannot read back what it wrote; the
    // reading handle sees the value at once.
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Korvana", KEY_SET_VALUE, writing), ERROR_SUCCESS);
    set_text(writing, "x", "y");
    LSTATUS status = 0;
    text_of(writing, "x", &status);
    EXPECT_EQ(status, ERROR_ACCESS_DENIED);
    EXPECT_EQ(text_of(reading, "x"), "y");
    EXPECT_EQ(RegCloseKey(reading), ERROR_SUCCESS);
    // Must be forgotten here, since the test has closed it and the destructor would close it
    // again.
    opened.erase(std::find(opened.begin(), opened.end(), reading));
    EXPECT_EQ(RegCloseKey(reading), ERROR_INVALID_HANDLE);
    // Closing a predefined root reports success, unlike closing an ordinary handle twice.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryCalls, AVolatileKeyTakesOnlyVolatileSubkeys)
{
    // A volatile key does not outlast the session, so a lasting key below it would lose its
    // parent; that create is refused.
    HKEY key = create(HKEY_CURRENT_USER, "Volatile", nullptr, REG_OPTION_VOLATILE);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(key, "Lasting", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &sub,
                              nullptr),
              ERROR_CHILD_MUST_BE_VOLATILE);
    create(key, "Passing", nullptr, REG_OPTION_VOLATILE);
}

TEST_F(RegistryCalls, ClassesRootIsTheUsersClassesOverTheMachines)
{
    // Only the machine has the class at first, so the HKCR handle opened below shows the machine's
    // values.
    HKEY machine = create(HKEY_LOCAL_MACHINE, "Software\\Classes\\.qvd");
    set_text(machine, "", "KvrDt");
    set_text(machine, "Content Type", "application/x-qvd");
    HKEY classes = nullptr;
    ASSERT_EQ(open(HKEY_CLASSES_ROOT, ".qvd", KEY_ALL_ACCESS, classes), ERROR_SUCCESS);
    EXPECT_EQ(text_of(classes, ""), "KvrDt");

    // Written through HKCR while only the machine has the key: it goes to the machine's.
    set_text(classes, "PerceivedType", "document");
    EXPECT_EQ(text_of(machine, "PerceivedType"), "document");
    DWORD disposition = 0;
    // Neither side has this key yet, and it is made on the machine's side, as the next open
    // confirms.
    create(HKEY_CLASSES_ROOT, "KvrDt\\shell\\open", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    HKEY found = nullptr;
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "Software\\Classes\\KvrDt\\shell\\open", KEY_READ, found), ERROR_SUCCESS);

    // Once the user has the key, the user's values win and writes go there.
    HKEY user = create(HKEY_CURRENT_USER, "Software\\Classes\\.qvd");
    set_text(user, "", "UserType");
    // The handle was opened before the user had the key, yet it now shows the user's value: the
    // two sides are merged at each call, not fixed when the key is opened.
    EXPECT_EQ(text_of(classes, ""), "UserType");
    // The user's key has no such value, so the machine's shows through.
    EXPECT_EQ(text_of(classes, "Content Type"), "application/x-qvd");
    set_text(classes, "Note", "mine");
    EXPECT_EQ(text_of(user, "Note"), "mine");
    LSTATUS status = 0;
    text_of(machine, "Note", &status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
    // Since the user has the parent key, the new subkey goes to the user's side, unlike the one
    // made earlier.
    create(HKEY_CLASSES_ROOT, ".qvd\\ShellNew");
    EXPECT_EQ(open(HKEY_CURRENT_USER, "Software\\Classes\\.qvd\\ShellNew", KEY_READ, found), ERROR_SUCCESS);

    // Listing shows both, each name once.
    create(HKEY_LOCAL_MACHINE, "Software\\Classes\\.qvd\\ShellNew");
    create(HKEY_LOCAL_MACHINE, "Software\\Classes\\.qvd\\OpenWithList");
    std::vector<std::string> names;
    char name[32];
    DWORD length = sizeof(name);
    for (DWORD i = 0; RegEnumKeyExA(classes, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, length = sizeof(name))
        names.push_back(name);
    // ShellNew exists on both sides and appears once; OpenWithList comes from the machine alone.
    EXPECT_EQ(names, (std::vector<std::string>{"OpenWithList", "ShellNew"}));
    std::vector<std::string> values;
    length = sizeof(name);
    for (DWORD i = 0;
         RegEnumValueA(classes, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, length = sizeof(name))
        values.push_back(name);
    // The user's values come first, then the machine's that the user lacks. The machine's default
    // value is left out because the user's hides it.
    EXPECT_EQ(values, (std::vector<std::string>{"", "Note", "Content Type", "PerceivedType"}));
}

TEST_F(RegistryCalls, UsersHoldsTheCurrentUsersHive)
{
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Korvana");
    set_text(key, "KVRuning", "1");
    char name[64];
    std::vector<std::string> users;
    DWORD length = sizeof(name);
    for (DWORD i = 0; RegEnumKeyExA(HKEY_USERS, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, length = sizeof(name))
        users.push_back(name);
    // The second name is the current user's and is not fixed here, so the path below is built from
    // what the listing gave.
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0], ".DEFAULT");
    HKEY seen = nullptr;
    ASSERT_EQ(open(HKEY_USERS, (users[1] + "\\Software\\Korvana").c_str(), KEY_READ, seen), ERROR_SUCCESS);
    // Written through HKEY_CURRENT_USER and read through HKEY_USERS, so both lead to the same key.
    EXPECT_EQ(text_of(seen, "KVRuning"), "1");
}

// The same helpers on a machine whose user is no administrator; the flag goes both into the
// machine's configuration and into the port.
class RegistryCallsOfAUser : public RegistryCalls {
protected:
    RegistryCallsOfAUser() : RegistryCalls(false) {}
};

TEST_F(RegistryCallsOfAUser, TheMachinesKeysAreOnlyForReading)
{
    HKEY key = nullptr;
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "Software", KEY_READ, key), ERROR_SUCCESS);
    HKEY denied = nullptr;
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "Software", KEY_ALL_ACCESS, denied), ERROR_ACCESS_DENIED);
    // Asking only for KEY_READ does not help, because the key is missing and making it would
    // change the machine's tree.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Korvana", 0, nullptr, 0, KEY_READ, nullptr, &denied,
                              nullptr),
              ERROR_ACCESS_DENIED);
    // The predefined handle is bound by the same limit, though it was never opened with an access
    // mask.
    EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "x", 0, REG_SZ, reinterpret_cast<const BYTE *>("y"), 1),
              ERROR_ACCESS_DENIED);
    // The classes the user has are the user's to change.
    create(HKEY_CURRENT_USER, "Software\\Classes\\.qvd");
    HKEY classes = nullptr;
    // Full access is granted because the user has this class, so the write below goes to the
    // user's key and not to the machine's.
    EXPECT_EQ(open(HKEY_CLASSES_ROOT, ".qvd", KEY_ALL_ACCESS, classes), ERROR_SUCCESS);
    set_text(classes, "", "KvrDt");
}

} // namespace
