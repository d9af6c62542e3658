// A running machine for the program's data files: the provider of this machine's machine.conf
// enciphers them, the program's registry keys exist, and the user interface's password prompt
// and log viewer are answered by the test. Expected cipher texts come from OpenSSL's EVP calls,
// apart from the provider's own code.
#pragma once

#include "OnAMachineForTheEngine.h"

#include "engine/UserInterfaceCalls.h"
#include "platform/win32/tests/ReferenceSessionCipher.h"

#include <wincrypt.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace engine::testing {

using Bytes = std::vector<BYTE>;
using win32::testing::reference_cipher_text;

// Stands in for the user interface: answers prompts as told and keeps what it was shown.
class AnsweringUserInterface : public CEngineUserInterface {
public:
    BOOL VerifyPassword(const CString &expected, int mode) override
    {
        prompts.push_back({std::string(expected.GetString()), mode});
        return answer;
    }
    void ViewActivityLog(const CString &text) override { viewed.push_back(std::string(text.GetString())); }

    struct Prompt {
        std::string expected;
        int mode;
    };
    BOOL answer = TRUE;
    std::vector<Prompt> prompts;
    std::vector<std::string> viewed;
};

class OnAMachineForTheDataFiles : public OnAMachineForTheEngine {
protected:
    void SetUp() override
    {
        OnAMachineForTheEngine::SetUp();
        setenv("KORVANA_MACHINE", machine.layout().root.c_str(), 1);
        create_key(HKEY_CURRENT_USER, "Software\\Korvana\\Option");
        SetEngineUserInterface(&user);
    }
    void TearDown() override
    {
        SetEngineUserInterface(NULL);
        unsetenv("KORVANA_MACHINE");
        OnAMachineForTheEngine::TearDown();
    }

    static void create_key(HKEY root, const char *path)
    {
        HKEY key = NULL;
        ASSERT_EQ(RegCreateKeyExA(root, path, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &key, NULL),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Whether the user has the key set that the program's first write on a machine makes.
    static bool user_has_key_set()
    {
        HCRYPTPROV provider = 0;
        if (!CryptAcquireContextA(&provider, NULL, NULL, PROV_RSA_FULL, 0))
            return false;
        CryptReleaseContext(provider, 0);
        return true;
    }

    // The machine's default provider from now on, as its owner would set it in machine.conf.
    void use_provider(const char *strength)
    {
        host::MachineConfig config = machine.config();
        config.provider_strength = strength;
        std::ofstream(machine.layout().config()) << host::format_machine_config(config);
    }

    std::filesystem::path system_file(const std::string &name) const
    {
        return machine.c_drive("WINDOWS/system32/" + name);
    }
    static std::string windows_path(const std::string &name) { return "C:\\WINDOWS\\system32\\" + name; }
    Bytes file_bytes(const std::string &name) const
    {
        std::ifstream in(system_file(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void put_file(const std::string &name, const Bytes &bytes) const
    {
        std::ofstream(system_file(name), std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    bool exists(const std::string &name) const { return std::filesystem::exists(system_file(name)); }
    static bool hidden(const std::string &name)
    {
        DWORD attributes = GetFileAttributesA(windows_path(name).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    }

    static Bytes random_bytes(size_t size, unsigned seed)
    {
        std::mt19937 generator(seed);
        Bytes bytes(size);
        for (BYTE &b : bytes)
            b = static_cast<BYTE>(generator());
        return bytes;
    }

    AnsweringUserInterface user;
};

} // namespace engine::testing
