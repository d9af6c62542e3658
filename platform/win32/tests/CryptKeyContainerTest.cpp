// Contexts on the machine's key containers: the user's default one, named ones, and the
// verification context that needs none.
#include "TemporaryMachine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

// Points the environment at a temporary machine for the length of one test. The framework builds a
// new fixture for each test, so each starts with no key containers.
class CryptKeyContainer : public ::testing::Test {
protected:
    CryptKeyContainer() { setenv("KORVANA_MACHINE", machine.layout().root.c_str(), 1); }
    ~CryptKeyContainer() override { unsetenv("KORVANA_MACHINE"); }

    // The error of an acquire, ERROR_SUCCESS when it gave a context (released at once).
    static DWORD acquire(LPCSTR container, LPCSTR provider, DWORD flags, DWORD type = PROV_RSA_FULL)
    {
        HCRYPTPROV context = 0;
        // The error is read straight after the failed call, before another call can replace it.
        if (!CryptAcquireContextA(&context, container, provider, type, flags))
            return GetLastError();
        EXPECT_TRUE(CryptReleaseContext(context, 0));
        return ERROR_SUCCESS;
    }

    // Members are built before the constructor's body runs and destroyed after the destructor's,
    // so the root exists for as long as the variable names it.
    host::testing::TemporaryMachine machine;
};

TEST_F(CryptKeyContainer, TheUsersContainerIsMadeOnceAndThenOpens)
{
    // The order matters: opening fails until the container is made, making it a second time is
    // refused, and only then does a plain open succeed.
    EXPECT_EQ(acquire(nullptr, nullptr, 0), static_cast<DWORD>(NTE_BAD_KEYSET));
    EXPECT_EQ(acquire(nullptr, nullptr, CRYPT_NEWKEYSET), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(acquire(nullptr, nullptr, CRYPT_NEWKEYSET), static_cast<DWORD>(NTE_EXISTS));
    EXPECT_EQ(acquire(nullptr, nullptr, 0), static_cast<DWORD>(ERROR_SUCCESS));
    // The default container is the one named after the user.
    EXPECT_EQ(acquire(machine.config().user_name.c_str(), nullptr, 0), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(acquire("", nullptr, 0), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(CryptKeyContainer, NamedContainersStandApart)
{
    // Names that would climb out of a folder or nest in it if used as a path, and one outside
    // ASCII.
    const char *names[] = {"Korvana", "..", "a/b\\c", "Ä name"};
    for (const char *name : names) {
        EXPECT_EQ(acquire(name, nullptr, 0), static_cast<DWORD>(NTE_BAD_KEYSET)) << name;
        EXPECT_EQ(acquire(name, nullptr, CRYPT_NEWKEYSET), static_cast<DWORD>(ERROR_SUCCESS)) << name;
        EXPECT_EQ(acquire(name, nullptr, 0), static_cast<DWORD>(ERROR_SUCCESS)) << name;
    }
    // Making named containers must not bring the default one into being.
    EXPECT_EQ(acquire(nullptr, nullptr, 0), static_cast<DWORD>(NTE_BAD_KEYSET));
    // Every container stays a plain file inside the machine's store, whatever its name holds.
    std::set<std::string> top;
    for (const auto &entry : std::filesystem::directory_iterator(machine.layout().root))
        top.insert(entry.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string>{"C", "disks", "keysets", "machine.conf", "run"}));
    // Searched at any depth, so a file nested by a name with a separator would be counted too.
    // Four names give four files, and the failed opens leave none behind.
    size_t containers = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(machine.layout().root / "keysets"))
        containers += entry.is_regular_file();
    EXPECT_EQ(containers, 4u);
}

TEST_F(CryptKeyContainer, RefusedAcquiresSayWhy)
{
    struct Case {
        LPCSTR container;
        LPCSTR provider;
        DWORD flags;
        DWORD type;
        // Signed because the NTE_ codes are HRESULTs; the comparison casts them to the DWORD that
        // GetLastError gives.
        LONG error;
    };
    // Each case has one thing wrong: a name given to a verification context, an unknown flag, two
    // flags that exclude each other, a foreign provider, and a type that is not offered.
    const Case cases[] = {
        {"named", nullptr, CRYPT_VERIFYCONTEXT, PROV_RSA_FULL, NTE_BAD_FLAGS},
        {nullptr, nullptr, 0x10, PROV_RSA_FULL, NTE_BAD_FLAGS},
        {nullptr, nullptr, CRYPT_VERIFYCONTEXT | CRYPT_NEWKEYSET, PROV_RSA_FULL, NTE_BAD_FLAGS},
        {nullptr, "Some Other Provider", CRYPT_VERIFYCONTEXT, PROV_RSA_FULL, NTE_KEYSET_NOT_DEF},
        {nullptr, nullptr, CRYPT_VERIFYCONTEXT, 24, NTE_BAD_PROV_TYPE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(acquire(c.container, c.provider, c.flags, c.type), static_cast<DWORD>(c.error));
    // The length is refused when making and when opening alike, with an error of its own rather
    // than the one for a missing container.
    std::string too_long(300, 'k');
    EXPECT_EQ(acquire(too_long.c_str(), nullptr, CRYPT_NEWKEYSET), static_cast<DWORD>(NTE_BAD_KEYSET_PARAM));
    EXPECT_EQ(acquire(too_long.c_str(), nullptr, 0), static_cast<DWORD>(NTE_BAD_KEYSET_PARAM));
    // The counterpart to the foreign provider above: the configured name is accepted, and no
    // container has to exist.
    EXPECT_EQ(acquire(nullptr, machine.config().provider_name.c_str(), CRYPT_VERIFYCONTEXT),
              static_cast<DWORD>(ERROR_SUCCESS));
}

} // namespace
