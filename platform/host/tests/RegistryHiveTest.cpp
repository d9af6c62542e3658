#include "TemporaryMachine.h"

#include "host/registry/Registry.h"
#include "host/registry/RegistryHive.h"

#include <winerror.h>
#include <winreg.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace host;

std::span<const std::byte> bytes_of(std::string_view text)
{
    return std::as_bytes(std::span(text.data(), text.size()));
}

std::string text_of(const RegistryValue &value)
{
    return std::string(reinterpret_cast<const char *>(value.data.data()), value.data.size());
}

std::string read_file(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RegistryFolder : public ::testing::Test {
protected:
    std::filesystem::path folder() const { return machine.layout().registry(); }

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
    for (int b = 0; b < 256; ++b)
        all_bytes += static_cast<char>(b);
    {
        Registry registry(folder(), true);
        RegistryHandle key = create(registry, registry_root::current_user, "Software\\Kor vana%20\xC3\xA9");
        ASSERT_EQ(registry.set_value(key, "", REG_SZ, bytes_of("default")), ERROR_SUCCESS);
        ASSERT_EQ(registry.set_value(key, "Every byte", REG_BINARY, bytes_of(all_bytes)), ERROR_SUCCESS);
        ASSERT_EQ(registry.set_value(key, "Empty", REG_SZ, {}), ERROR_SUCCESS);
        create(registry, registry_root::local_machine, "Software\\Classes\\.qvd");
    }
    EXPECT_FALSE(std::filesystem::exists(folder() / "HKCU.hive.new"));
    Registry again(folder(), true);
    auto key = again.open_key(registry_root::current_user, "software\\KOR VANA%20\xC3\xA9", KEY_READ);
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(text_of(again.query_value(key.value(), "").value()), "default");
    EXPECT_EQ(text_of(again.query_value(key.value(), "every byte").value()), all_bytes);
    EXPECT_EQ(again.query_value(key.value(), "Empty").value().data.size(), 0u);
    auto listed = again.enum_key(registry_root::current_user, 0);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.value().name, "Software");
    EXPECT_TRUE(again.open_key(registry_root::classes_root, ".qvd", KEY_READ).ok());
}

TEST_F(RegistryFolder, ADamagedHiveGivesWhatCameBeforeTheDamage)
{
    {
        Registry registry(folder(), true);
        RegistryHandle first = create(registry, registry_root::current_user, "First");
        ASSERT_EQ(registry.set_value(first, "Kept", REG_DWORD, bytes_of(std::string("\1\0\0\0", 4))), ERROR_SUCCESS);
        create(registry, registry_root::current_user, "Second");
    }
    std::string text = read_file(folder() / "HKCU.hive");
    std::size_t second = text.find(":Second");
    ASSERT_NE(second, std::string::npos);
    struct Case {
        const char *what;
        std::string content;
        bool first_kept;
    };
    const Case cases[] = {
        {"cut inside the second key's line", text.substr(0, second + 3), true},
        {"a line of rubbish before it", text.substr(0, text.find("key", text.find(":First"))) + "rubbish\n" +
                                            text.substr(text.find("key", text.find(":First"))), true},
        {"odd hex digits", std::string("korvana-hive 1\nkey 1 :First\nvalue 4 010 :Kept\n"), true},
        {"no signature", text.substr(5), false},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        std::ofstream(folder() / "HKCU.hive", std::ios::binary | std::ios::trunc) << c.content;
        Registry registry(folder(), true);
        EXPECT_EQ(registry.open_key(registry_root::current_user, "First", KEY_READ).ok(), c.first_kept) << c.what;
        EXPECT_FALSE(registry.open_key(registry_root::current_user, "Second", KEY_READ).ok()) << c.what;
        // The classes key is always there.
        EXPECT_TRUE(registry.open_key(registry_root::current_user, "Software\\Classes", KEY_READ).ok()) << c.what;
    }
}

} // namespace
