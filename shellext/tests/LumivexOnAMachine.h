// A machine with Lumivex.dll in its system folder and COM initialised on the test's thread; the
// server is neither registered nor loaded yet.
#pragma once

#include "MenuHandlerClass.h"
#include "OnAMachine.h"
#include "RegistryText.h"

#include <objbase.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

class LumivexOnAMachine : public OnAMachine {
protected:
    static constexpr const char *server_path = "C:\\WINDOWS\\system32\\Lumivex.dll";

    LumivexOnAMachine()
    {
        std::filesystem::copy_file(LUMIVEX_LIBRARY, machine.c_drive("WINDOWS/system32/Lumivex.dll"));
        CoInitialize(nullptr);
    }
    ~LumivexOnAMachine() override
    {
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    static bool server_loaded() { return GetModuleHandleA("Lumivex.dll") != nullptr; }

    static std::optional<std::string> text_value(HKEY root, const std::string &key, const char *name)
    {
        return registry_text(root, key, name);
    }

    static bool key_exists(HKEY root, const std::string &key)
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return false;
        RegCloseKey(opened);
        return true;
    }
};
