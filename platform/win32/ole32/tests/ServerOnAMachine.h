// A machine with the test handler in its system folder and COM initialised on the test's
// thread; the handler is neither registered nor loaded yet.
#pragma once

#include "HandlerIds.h"
#include "OnAMachine.h"
#include "RegistryText.h"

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

    static std::optional<std::string> text_value(HKEY root, const std::string &key, const char *name)
    {
        return registry_text(root, key, name);
    }
};
