// A machine with the test handler in its system folder and COM initialised on the test's
// thread; the handler is neither registered nor loaded yet.
#pragma once

#include "HandlerIds.h"
#include "OnAMachine.h"

#include <objbase.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

class ServerOnAMachine : public OnAMachine {
protected:
    static constexpr const char *handler_path = "C:\\WINDOWS\\system32\\" HANDLER_FILE_NAME;

    ServerOnAMachine()
    {
        std::filesystem::copy_file(KORVANA_TEST_HANDLER, machine.c_drive("WINDOWS/system32/" HANDLER_FILE_NAME));
        CoInitialize(nullptr);
    }
    ~ServerOnAMachine() override
    {
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    static CLSID handler_clsid()
    {
        CLSID clsid{};
        CLSIDFromString(u"" HANDLER_CLSID_TEXT, &clsid);
        return clsid;
    }

    // A text value, or nothing when the key or the value is missing.
    static std::optional<std::string> text_value(HKEY root, const std::string &key, const char *name)
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return std::nullopt;
        char data[MAX_PATH * 4] = {};
        DWORD size = sizeof data - 1;
        LSTATUS status = RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<BYTE *>(data), &size);
        RegCloseKey(opened);
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        return std::string(data);
    }
};
