// The extension's code on a machine in this process: files on C:, the shell's selection data
// for them, and a menu handler made through the class factory as the shell makes it.
#pragma once

#include "DeleteMenuExt.h"
#include "DeleteMenuFactory.h"
#include "LiveObjects.h"
#include "MenuHandlerClass.h"
#include "OnAMachine.h"

#include "win32/shell32/SelectionData.h"
#include "win32/user32/MessageSink.h"

#include <objbase.h>

#include <fstream>
#include <string>
#include <vector>

class ShellextOnAMachine : public OnAMachine {
protected:
    ShellextOnAMachine()
    {
        CoInitialize(nullptr);
        win32::ui::MessageSink::instance().clear();
    }
    ~ShellextOnAMachine() override
    {
        win32::ui::MessageSink::instance().clear();
        CoUninitialize();
    }

    // A file under C:\ with `bytes` of `fill`; its Windows path.
    std::string make_file(const std::string &relative, size_t bytes, char fill = 'k')
    {
        std::filesystem::path host = machine.c_drive(relative);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << std::string(bytes, fill);
        return windows_path(relative);
    }
    static std::string windows_path(std::string relative)
    {
        for (char &c : relative)
            c = c == '/' ? '\\' : c;
        return "C:\\" + relative;
    }

    static IDataObject *selection_of(const std::vector<std::string> &paths)
    {
        IDataObject *data = nullptr;
        EXPECT_EQ(win32::shell::create_selection_data(paths, IID_IDataObject, reinterpret_cast<void **>(&data)), S_OK);
        return data;
    }

    // A handler as the shell gets one: class object, instance, the factory let go.
    static IShellExtInit *new_handler()
    {
        IClassFactory *factory = nullptr;
        EXPECT_EQ(GetDeleteMenuClassObject(CLSID_DeleteMenuExt, IID_IClassFactory, reinterpret_cast<void **>(&factory)),
                  S_OK);
        IShellExtInit *init = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void **>(&init)), S_OK);
        factory->Release();
        return init;
    }

    static HRESULT initialize(IShellExtInit *init, const std::vector<std::string> &paths)
    {
        IDataObject *data = selection_of(paths);
        HRESULT result = init->Initialize(nullptr, data, nullptr);
        data->Release();
        return result;
    }

    static std::vector<std::string> selection_held(IShellExtInit *init)
    {
        std::vector<std::string> held;
        const CStringArray &selection = static_cast<CDeleteMenuExt *>(init)->GetSelection();
        for (INT_PTR i = 0; i < selection.GetSize(); ++i)
            held.emplace_back(static_cast<LPCTSTR>(selection[i]));
        return held;
    }

    static IContextMenu *menu_of(IShellExtInit *init)
    {
        IContextMenu *menu = nullptr;
        EXPECT_EQ(init->QueryInterface(IID_IContextMenu, reinterpret_cast<void **>(&menu)), S_OK);
        return menu;
    }
};
