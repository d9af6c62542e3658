// regsvr32 registering and removing Lumivex.dll on a machine: exactly the keys the shell looks
// for, and unregistration of the four class keys.
#include "LumivexOnAMachine.h"
#include "SelfRegistration.h"

#include "win32/InProcessPort.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

using programs::regsvr32::Registration;
using programs::regsvr32::register_server;

using LumivexRegistration = LumivexOnAMachine;

// Runs register_server's install and remove against a test machine and reads the registry back.
// One table of expected rows is checked before the install, after it, and after the removal, when
// a row is either gone or still there. A second test takes one key away first, to show where
// removal stops. The last fixture builds a Windows 98 machine by hand; the version calls find it
// through an environment variable, which is set for the test and put back afterwards.
const std::string class_text = static_cast<const char *>(GetMenuHandlerClassText());
const std::string approved = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
// Registry key names ignore case, so this lower-case path lies under the same Software\Classes as
// the others.
const std::string named_class = "software\\classes\\clsid\\SimpleShlExtFernwold";

TEST(MenuHandlerClassText, IsTheRegistryFormOfTheClassId)
{
    EXPECT_EQ(class_text, "{3F1B6C2A-94D7-4E0B-A5C8-71D2E60B9F34}");
    CLSID parsed{};
    // Widening character by character is enough here, as the class text is plain ASCII.
    std::u16string wide(class_text.begin(), class_text.end());
    ASSERT_EQ(CLSIDFromString(wide.c_str(), &parsed), S_OK);
    EXPECT_TRUE(IsEqualCLSID(parsed, CLSID_DeleteMenuExt));
}

TEST_F(LumivexRegistration, WritesEveryRowOfTheTableAndRemovesTheClassKeys)
{
    struct Row {
        HKEY root;
        std::string key;
        // Null stands for the key's default value.
        const char *value;
        std::string data;
        // False for the two rows under HKEY_LOCAL_MACHINE, which keep their data after
        // unregistration.
        bool removed;
    } rows[] = {
        {HKEY_CLASSES_ROOT, "CLSID\\" + class_text, nullptr, "SimpleShlExtFernwold", true},
        {HKEY_CLASSES_ROOT, "CLSID\\" + class_text + "\\InProcServer32", nullptr, server_path, true},
        {HKEY_CLASSES_ROOT, "CLSID\\" + class_text + "\\InProcServer32", "ThreadingModel", "Apartment", true},
        {HKEY_LOCAL_MACHINE, named_class, nullptr, class_text, false},
        {HKEY_CLASSES_ROOT, "*\\shellex\\ContextMenuHandlers\\SimpleShlExtFernwold", nullptr, class_text, true},
        {HKEY_CLASSES_ROOT, "Folder\\shellex\\ContextMenuHandlers\\SimpleShlExtFernwold", nullptr, class_text, true},
        {HKEY_LOCAL_MACHINE, approved, class_text.c_str(), "SimpleShlExtFernwold", false},
    };
    // Nothing may be there beforehand, or the checks after the install would prove nothing.
    for (const Row &row : rows)
        EXPECT_FALSE(text_value(row.root, row.key, row.value)) << row.key;

    ASSERT_EQ(register_server(server_path, Registration::install).result, S_OK);
    for (const Row &row : rows)
        EXPECT_EQ(text_value(row.root, row.key, row.value).value_or("(missing)"), row.data) << row.key;
    // HKCR is composed from the machine's classes, so the class key lives in HKLM's classes too.
    EXPECT_EQ(text_value(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\" + class_text, nullptr).value_or(""),
              "SimpleShlExtFernwold");
    EXPECT_FALSE(server_loaded());

    ASSERT_EQ(register_server(server_path, Registration::install).result, S_OK) << "registering twice";

    // One removal is enough after two installs: no count of registrations is kept.
    ASSERT_EQ(register_server(server_path, Registration::remove).result, S_OK);
    for (const Row &row : rows) {
        if (row.removed)
            EXPECT_FALSE(key_exists(row.root, row.key)) << row.key;
        else
            EXPECT_EQ(text_value(row.root, row.key, row.value).value_or("(missing)"), row.data) << row.key;
    }
    // The first key that is not there ends unregistration with the class failure.
    EXPECT_EQ(register_server(server_path, Registration::remove).result, SELFREG_E_CLASS);
}

TEST_F(LumivexRegistration, UnregistrationStopsAtTheFirstKeyItCannotDelete)
{
    ASSERT_EQ(register_server(server_path, Registration::install).result, S_OK);
    // Removal begins with this subkey, since on Windows NT RegDeleteKeyA does not delete a key
    // that still has subkeys. With it already gone, the first step fails and the class key above
    // it is left.
    ASSERT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ("CLSID\\" + class_text + "\\InProcServer32").c_str()), ERROR_SUCCESS);

    EXPECT_EQ(register_server(server_path, Registration::remove).result, SELFREG_E_CLASS);
    // Nothing after the failing key was touched.
    EXPECT_TRUE(key_exists(HKEY_CLASSES_ROOT, "CLSID\\" + class_text));
    EXPECT_TRUE(key_exists(HKEY_CLASSES_ROOT, "*\\shellex\\ContextMenuHandlers\\SimpleShlExtFernwold"));
    EXPECT_TRUE(key_exists(HKEY_CLASSES_ROOT, "Folder\\shellex\\ContextMenuHandlers\\SimpleShlExtFernwold"));
}

// Windows 98 has no list of approved handlers: registration writes every row but that one.
class LumivexOn98 : public ::testing::Test {
protected:
    LumivexOn98() : machine(config_of_98()), kernel(machine.layout(), machine.config())
    {
        // The version calls read the program's own machine, which this one is for the test.
        if (const char *before = std::getenv("KORVANA_MACHINE"))
            machine_before = before;
        ::setenv("KORVANA_MACHINE", machine.layout().root.c_str(), 1);
        win32::install_kernel_port(win32::make_in_process_port(kernel, true));
        // The test registers this copy by its path on the machine,
        // C:\WINDOWS\system32\Lumivex.dll.
        std::filesystem::copy_file(LUMIVEX_LIBRARY, machine.c_drive("WINDOWS/system32/Lumivex.dll"));
        CoInitialize(nullptr);
    }
    ~LumivexOn98() override
    {
        // COM is closed while the port still stands, and the port is taken out before the members
        // are destroyed, since it was made over kernel.
        CoUninitialize();
        win32::install_kernel_port(nullptr);
        if (machine_before.empty())
            ::unsetenv("KORVANA_MACHINE");
        else
            ::setenv("KORVANA_MACHINE", machine_before.c_str(), 1);
    }
    // Static, as the constructor calls it before any member exists.
    static host::MachineConfig config_of_98()
    {
        host::MachineConfig config;
        config.family = "9x";
        // 4.10 is the version number of Windows 98.
        config.major_version = 4;
        config.minor_version = 10;
        return config;
    }

    // Empty when the variable was not set before; the destructor then unsets it again.
    std::string machine_before;
    // Declared before kernel, which is built from its layout and config, so that kernel is
    // destroyed first.
    host::testing::TemporaryMachine machine;
    host::testing::FakeKernel kernel;
};

TEST_F(LumivexOn98, RegistrationLeavesOutTheApproval)
{
    OSVERSIONINFOA version = {};
    // GetVersionExA refuses a structure whose size field is not filled in.
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExA(&version));
    // Checked first, so that the missing approval below can be put down to the platform.
    ASSERT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));

    ASSERT_EQ(register_server("C:\\WINDOWS\\system32\\Lumivex.dll", Registration::install).result, S_OK);
    EXPECT_EQ(registry_text(HKEY_CLASSES_ROOT, "Folder\\shellex\\ContextMenuHandlers\\SimpleShlExtFernwold", nullptr)
                  .value_or("(missing)"),
              class_text);
    EXPECT_EQ(registry_text(HKEY_LOCAL_MACHINE, named_class, nullptr).value_or("(missing)"), class_text);
    EXPECT_FALSE(registry_text(HKEY_LOCAL_MACHINE, approved, class_text.c_str()));
}

} // namespace
