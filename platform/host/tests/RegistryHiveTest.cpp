/*
 * Checks that a registry kept in hive files survives reopening, damage and failed saves. The tests
 * fill a Registry in a temporary folder and then construct another over the same folder, so that
 * its answers must come from the files. The damage tests rewrite a hive between the two, and the
 * save test caps the size of files while a change is being made. Hives are read here as text, in
 * which a key's line holds a colon followed by its name, and the tests use that to find the place
 * to damage.
 */
#include "TemporaryMachine.h"

#include "host/registry/Registry.h"
#include "host/registry/RegistryHive.h"

#include <winerror.h>
#include <winreg.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace host;

// Gives a view of the text, not a copy, so the text must outlive the call that takes the bytes.
// The length comes from the string_view: zero bytes inside are kept and no terminator is added.
std::span<const std::byte> bytes_of(std::string_view text)
{
    return std::as_bytes(std::span(text.data(), text.size()));
}

// Takes the length from the stored data and not from a terminator, so a value with zero bytes
// inside compares whole.
std::string text_of(const RegistryValue &value)
{
    return std::string(reinterpret_cast<const char *>(value.data.data()), value.data.size());
}

// Reads in one go through the stream's buffer, with no translation of line ends. A file that
// cannot be opened gives an empty string, so callers that need the text check for a key in it
// first.
std::string read_file(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture for every test, so each one starts with its own machine and its
// own registry folder.
class RegistryFolder : public ::testing::Test {
protected:
    std::filesystem::path folder() const { return machine.layout().registry(); }

    // A failure is recorded with EXPECT because ASSERT cannot be used in a function that returns a
    // value. The caller then goes on with handle 0.
    RegistryHandle create(Registry &registry, RegistryHandle root, const char *path)
    {
        auto key = registry.create_key(root, path, 0, KEY_ALL_ACCESS);
        EXPECT_TRUE(key.ok()) << path;
        return key ? key.value().handle : 0;
    }

    host::testing::TemporaryMachine machine;
};

TEST_F(RegistryFolder, KeysNamesAndBytesComeBackFromTheFiles)
{
    // Names with spaces, percent signs and non-Latin letters, data with every byte value.
    std::string all_bytes;
    // The counter is an int because a byte-wide one would wrap from 255 to 0 and never reach the
    // end.
    for (int b = 0; b < 256; ++b)
        all_bytes += static_cast<char>(b);
    {
        // The inner scope ends this registry before the files are looked at and opened again.
        Registry registry(folder(), true);
        // The last two bytes are one UTF-8 letter. The %20 is part of the name itself, and would
        // come back as a space if loading decoded an escape that saving had not made.
        RegistryHandle key = create(registry, registry_root::current_user, "Software\\Kor vana%20\xC3\xA9");
        ASSERT_EQ(registry.set_value(key, "", REG_SZ, bytes_of("default")), ERROR_SUCCESS);
        ASSERT_EQ(registry.set_value(key, "Every byte", REG_BINARY, bytes_of(all_bytes)), ERROR_SUCCESS);
        ASSERT_EQ(registry.set_value(key, "Empty", REG_SZ, {}), ERROR_SUCCESS);
        create(registry, registry_root::local_machine, "Software\\Classes\\.qvd");
    }
    EXPECT_FALSE(std::filesystem::exists(folder() / "HKCU.hive.new"));
    Registry again(folder(), true);
    // The path is spelled in another case than when it was made, so this also checks that lookup
    // ignores the case of Latin letters. The UTF-8 letter is the same in both.
    auto key = again.open_key(registry_root::current_user, "software\\KOR VANA%20\xC3\xA9", KEY_READ);
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(text_of(again.query_value(key.value(), "").value()), "default");
    EXPECT_EQ(text_of(again.query_value(key.value(), "every byte").value()), all_bytes);
    EXPECT_EQ(again.query_value(key.value(), "Empty").value().data.size(), 0u);
    // Index 0 is the first key under the root. It must have the spelling it was created with,
    // although it was just opened as "software".
    auto listed = again.enum_key(registry_root::current_user, 0);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.value().name, "Software");
    // The key was made under the machine's Software\Classes, so finding it here shows that the
    // classes root reaches those keys after a reload.
    EXPECT_TRUE(again.open_key(registry_root::classes_root, ".qvd", KEY_READ).ok());
}

// Damages the sole copy of a hive in several ways. Keys whose lines come before the damage are
// still loaded, while Second, which lies at or after it, is gone in every case.
TEST_F(RegistryFolder, ADamagedHiveGivesWhatCameBeforeTheDamage)
{
    {
        Registry registry(folder(), true);
        RegistryHandle first = create(registry, registry_root::current_user, "First");
        // The length is given because a string built from the bare literal would stop at the first
        // zero and hold one byte instead of four.
        ASSERT_EQ(registry.set_value(first, "Kept", REG_DWORD, bytes_of(std::string("\1\0\0\0", 4))), ERROR_SUCCESS);
        create(registry, registry_root::current_user, "Second");
    }
    std::string text = read_file(folder() / "HKCU.hive");
    std::size_t second = text.find(":Second");
    // Without this check a missing key would go unnoticed: npos + 3 wraps round to 2, and the
    // first case would quietly become a two-character file.
    ASSERT_NE(second, std::string::npos);
    struct Case {
        const char *what;
        std::string content;
        bool first_kept;
    };
    // The first case ends in ":Se", part of a name with no line end. The second finds the next
    // "key" after ":First", which puts the rubbish behind First and its value. The third has three
    // hex digits, 010, which make no whole number of bytes, but the key's line above is good.
    // Cutting five characters off the front spoils the first line, so nothing below it counts even
    // though the key lines are intact.
    const Case cases[] = {
        {"cut inside the second key's line", text.substr(0, second + 3), true},
        {"a line of rubbish before it", text.substr(0, text.find("key", text.find(":First"))) + "rubbish\n" +
                                            text.substr(text.find("key", text.find(":First"))), true},
        {"odd hex digits", std::string("korvana-hive 1\nkey 1 :First\nvalue 4 010 :Kept\n"), true},
        {"no signature", text.substr(5), false},
        {"empty", "", false},
    };
    // What the damaged file gives by itself, with no earlier generation to fall back on.
    std::filesystem::remove(folder() / "HKCU.hive.previous");
    for (const Case &c : cases) {
        // The stream is a temporary that closes at the end of the statement, so the content is in
        // the file before the registry opens it.
        std::ofstream(folder() / "HKCU.hive", std::ios::binary | std::ios::trunc) << c.content;
        Registry registry(folder(), true);
        EXPECT_EQ(registry.open_key(registry_root::current_user, "First", KEY_READ).ok(), c.first_kept) << c.what;
        EXPECT_FALSE(registry.open_key(registry_root::current_user, "Second", KEY_READ).ok()) << c.what;
        // The classes key is always there.
        EXPECT_TRUE(registry.open_key(registry_root::current_user, "Software\\Classes", KEY_READ).ok()) << c.what;
    }
}

// A hive file with a line of rubbish after the first key's lines: the machine loads the earlier
// generation, which has the keys on both sides of the damage, and keeps the damaged file as it was.
TEST_F(RegistryFolder, ADamagedHiveIsKeptAsideAndTheEarlierGenerationLoaded)
{
    {
        // Three keys mean three changes. The earlier generation lags behind the hive, and the
        // third change makes sure that it already holds the first two keys.
        Registry registry(folder(), true);
        RegistryHandle first = create(registry, registry_root::local_machine, "First");
        ASSERT_EQ(registry.set_value(first, "Kept", REG_SZ, bytes_of("one")), ERROR_SUCCESS);
        create(registry, registry_root::local_machine, "Second");
        create(registry, registry_root::local_machine, "Third");
        // A folder that has no hives yet is a normal start and gives no warning.
        EXPECT_TRUE(registry.load_warnings().empty());
    }
    std::filesystem::path hive = folder() / "HKLM.hive";
    std::string text = read_file(hive);
    std::size_t after_first = text.find("key", text.find(":First"));
    // With npos the second substr below would throw instead of giving a clear failure.
    ASSERT_NE(after_first, std::string::npos);
    std::string damaged = text.substr(0, after_first) + "rubbish\n" + text.substr(after_first);
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << damaged;

    // This registry stays open to the end of the test, so what later ones read from the folder was
    // put there by its load and its change, not by its destructor.
    Registry registry(folder(), true);
    ASSERT_EQ(registry.load_warnings().size(), 1u);
    const std::string &warning = registry.load_warnings().front();
    std::filesystem::path kept;
    // The end of the name is not known here, so the copy is found by its prefix.
    for (const auto &entry : std::filesystem::directory_iterator(folder()))
        if (entry.path().filename().string().starts_with("HKLM.hive.damaged-"))
            kept = entry.path();
    ASSERT_FALSE(kept.empty()) << warning;
    // The warning has to tell both where the damaged file went and which generation was loaded in
    // its place.
    EXPECT_NE(warning.find(kept.string()), std::string::npos) << warning;
    EXPECT_NE(warning.find("HKLM.hive.previous"), std::string::npos) << warning;
    EXPECT_EQ(read_file(kept), damaged) << "kept unchanged";
    // Third is left out because the last change made it, and the earlier generation need not have
    // it.
    for (const char *key : {"First", "Second"})
        EXPECT_TRUE(registry.open_key(registry_root::local_machine, key, KEY_READ).ok()) << key;

    EXPECT_TRUE(Registry(folder(), true).load_warnings().empty()) << "what was loaded was put back whole";

    // The next write builds on what was loaded, and leaves the damaged copy alone.
    create(registry, registry_root::local_machine, "Fourth");
    Registry again(folder(), true);
    EXPECT_TRUE(again.load_warnings().empty());
    for (const char *key : {"First", "Second", "Fourth"})
        EXPECT_TRUE(again.open_key(registry_root::local_machine, key, KEY_READ).ok()) << key;
    EXPECT_EQ(read_file(kept), damaged);
}

// A hive whose file was cut short of its last line did not load whole either.
TEST_F(RegistryFolder, AHiveCutShortLoadsTheEarlierGeneration)
{
    {
        Registry registry(folder(), true);
        create(registry, registry_root::current_user, "First");
        create(registry, registry_root::current_user, "Second");
    }
    std::filesystem::path hive = folder() / "HKCU.hive";
    std::string text = read_file(hive);
    // One character is taken off the end, the smallest cut there is, so the keys' text is nearly
    // untouched and the load must still notice.
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() - 1);
    Registry registry(folder(), true);
    EXPECT_EQ(registry.load_warnings().size(), 1u);
    // Second came with the last change, so the earlier generation may lack it and the test does
    // not ask for it.
    EXPECT_TRUE(registry.open_key(registry_root::current_user, "First", KEY_READ).ok());
}

// Files may grow by no more than a byte while one lives, as on a file system that is full.
class FullFileSystem {
public:
    // The limit holds for the whole process, so an object of this class should live just as long
    // as the change under test.
    FullFileSystem()
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        // The hard limit is copied and left alone, since a process without privileges could not
        // raise it again afterwards.
        rlimit full = before_;
        full.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &full);
        // Writing past the limit then fails with EFBIG instead of ending the process.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    // The limit goes back first, so that no write can meet it once the signal has its old effect.
    ~FullFileSystem()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, old_handler_);
    }
    // A copy would put the limit and handler back when it ended, while the first object still
    // counted on them.
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

private:
    rlimit before_{};
    void (*old_handler_)(int) = nullptr;
};

// A change the hive's file cannot take fails, and neither memory nor file holds it, even after a
// later change that is saved.
TEST_F(RegistryFolder, AChangeThatCannotBeSavedIsNotMade)
{
    // The change gets the handle of Software\Korvana and returns a Windows error code, so one loop
    // can run every kind of change.
    struct Case {
        const char *what;
        std::function<DWORD(Registry &, RegistryHandle key)> change;
    };
    const Case cases[] = {
        {"a new value", [](Registry &r, RegistryHandle key) { return r.set_value(key, "New", REG_SZ, bytes_of("x")); }},
        {"a value replaced",
         [](Registry &r, RegistryHandle key) { return r.set_value(key, "Old", REG_SZ, bytes_of("changed")); }},
        {"a value deleted", [](Registry &r, RegistryHandle key) { return r.delete_value(key, "Old"); }},
        {"a key created",
         [](Registry &r, RegistryHandle key) {
             // Two levels are asked for at once, so undoing the failure has to take away Made as
             // well as Deeper. The result is turned into an error code like those of the other
             // changes.
             auto made = r.create_key(key, "Made\\Deeper", 0, KEY_ALL_ACCESS);
             return made ? static_cast<DWORD>(ERROR_SUCCESS) : made.error();
         }},
        {"a key deleted", [](Registry &r, RegistryHandle key) { return r.delete_key(key, "Child"); }},
    };
    // Holds the state before the change for every case at once, so a case is also caught when it
    // disturbs something it should not touch. It runs on the live registry and on one loaded from
    // the files. A failed ASSERT leaves this lambda, not the test.
    auto unchanged = [&](Registry &registry, const char *what) {
        auto key = registry.open_key(registry_root::current_user, "Software\\Korvana", KEY_READ);
        ASSERT_TRUE(key.ok()) << what;
        EXPECT_FALSE(registry.query_value(key.value(), "New").ok()) << what;
        auto old = registry.query_value(key.value(), "Old");
        ASSERT_TRUE(old.ok()) << what;
        EXPECT_EQ(text_of(old.value()), "kept") << what;
        EXPECT_FALSE(registry.open_key(key.value(), "Made", KEY_READ).ok()) << what;
        EXPECT_TRUE(registry.open_key(key.value(), "Child", KEY_READ).ok()) << what;
        registry.close_key(key.value());
    };
    for (const Case &c : cases) {
        // Each case starts from an empty folder, or the keys of the one before, such as Unrelated,
        // would still be there.
        std::filesystem::remove_all(folder());
        Registry registry(folder(), true);
        RegistryHandle key = create(registry, registry_root::current_user, "Software\\Korvana");
        ASSERT_EQ(registry.set_value(key, "Old", REG_SZ, bytes_of("kept")), ERROR_SUCCESS);
        create(registry, key, "Child");
        std::string on_disk = read_file(folder() / "HKCU.hive");
        {
            // The limit covers the change alone. It is gone before the next save, which has to
            // succeed.
            FullFileSystem full;
            EXPECT_NE(c.change(registry, key), static_cast<DWORD>(ERROR_SUCCESS)) << c.what;
        }
        EXPECT_EQ(read_file(folder() / "HKCU.hive"), on_disk) << c.what;
        unchanged(registry, c.what);
        // This save succeeds. If the failed change were still in memory, it could reach the file
        // now and show up in the registry opened next.
        create(registry, registry_root::current_user, "Unrelated");
        Registry again(folder(), true);
        unchanged(again, c.what);
    }
}

// Windows always has the Run keys of a log-on, machine-wide and the user's, so a program may
// write its Run value without making the key; even a user who is no administrator has both.
TEST_F(RegistryFolder, TheRunKeysOfALogOnAreAlwaysThere)
{
    // The administrator's registry comes first, so the standard user's opens a folder that has
    // already been used.
    for (bool administrator : {true, false}) {
        Registry registry(folder(), administrator);
        for (RegistryHandle root : {registry_root::local_machine, registry_root::current_user}) {
            auto run = registry.open_key(root, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", KEY_READ);
            ASSERT_TRUE(run.ok()) << root;
            EXPECT_EQ(registry.close_key(run.value()), static_cast<DWORD>(ERROR_SUCCESS));
        }
    }
}

} // namespace
