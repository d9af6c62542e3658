// An in-process server as the shell meets it: registered by regsvr32, found through HKCR,
// loaded on the first object, its objects counted, and unloaded once it says it can go.
#include "ServerOnAMachine.h"
#include "SelfRegistration.h"

#include "win32/shell32/SelectionData.h"

#include <shobjidl.h>

#include <fstream>

#include <gtest/gtest.h>

namespace {

using programs::regsvr32::Registration;
using programs::regsvr32::register_server;

// Takes a real handler library through its life as a COM server: registration, creation, reference
// counts, unloading and use as a context menu extension. The base fixture only puts the file in
// place and initialises COM, so tests that create objects call registered() first. handler_loaded
// asks whether the library is in the process, while can_unload_now asks the server whether it has
// live objects. The two differ because an idle server stays loaded until CoFreeUnusedLibraries
// runs. Tests must release their objects, or the fixture's closing call to it cannot unload the
// server.
class InProcServer : public ServerOnAMachine {
protected:
    // A failed ASSERT returns from this helper only; the test that called it carries on.
    void registered()
    {
        ASSERT_EQ(register_server(handler_path, Registration::install).result, S_OK);
    }
    static bool handler_loaded() { return GetModuleHandleA(HANDLER_FILE_NAME) != nullptr; }
    // Calls the server's entry point directly, so the handler should be loaded at that moment.
    // GetModuleHandleA takes no reference, so asking does not keep the library in the process.
    static HRESULT can_unload_now()
    {
        HMODULE module = GetModuleHandleA(HANDLER_FILE_NAME);
        auto entry = reinterpret_cast<void (*)()>(GetProcAddress(module, "DllCanUnloadNow"));
        auto can_unload = reinterpret_cast<LPFNCANUNLOADNOW>(entry);
        return can_unload ? can_unload() : E_UNEXPECTED;
    }
};

TEST_F(InProcServer, RegistrationWritesTheKeysAndUnregistrationRemovesThem)
{
    const std::string clsid = HANDLER_CLSID_TEXT;
    const std::string approved = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
    // A null `value` stands for the default value of the key. The same rows are read three times:
    // absent before the installation, present after it, and absent again after the removal.
    struct Row {
        HKEY root;
        std::string key;
        const char *value;
        std::string data;
    } rows[] = {
        {HKEY_CLASSES_ROOT, "CLSID\\" + clsid, nullptr, HANDLER_NAME},
        {HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InProcServer32", nullptr, handler_path},
        {HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InProcServer32", "ThreadingModel", "Apartment"},
        {HKEY_CLASSES_ROOT, "*\\shellex\\ContextMenuHandlers\\" HANDLER_NAME, nullptr, clsid},
        {HKEY_CLASSES_ROOT, "Folder\\shellex\\ContextMenuHandlers\\" HANDLER_NAME, nullptr, clsid},
        {HKEY_LOCAL_MACHINE, approved, HANDLER_CLSID_TEXT, HANDLER_NAME},
    };
    for (const Row &row : rows)
        EXPECT_FALSE(text_value(row.root, row.key, row.value)) << row.key;

    auto installed = register_server(handler_path, Registration::install);
    EXPECT_EQ(installed.result, S_OK);
    for (const Row &row : rows)
        EXPECT_EQ(text_value(row.root, row.key, row.value).value_or("(missing)"), row.data) << row.key;
    // HKCR is composed from the machine's classes: the keys are written where Windows keeps them.
    EXPECT_EQ(text_value(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\" + clsid, nullptr).value_or(""), HANDLER_NAME);
    // regsvr32 frees the library once the entry point returns.
    EXPECT_FALSE(handler_loaded());

    auto removed = register_server(handler_path, Registration::remove);
    EXPECT_EQ(removed.result, S_OK);
    for (const Row &row : rows)
        EXPECT_FALSE(text_value(row.root, row.key, row.value)) << row.key;
    // Removing what is not there is the server's failure to report.
    EXPECT_EQ(register_server(handler_path, Registration::remove).result, SELFREG_E_CLASS);
}

TEST_F(InProcServer, RegistrationOfWhatIsNoServerSaysWhereItStopped)
{
    std::filesystem::copy_file(KORVANA_TEST_HANDLER, machine.c_drive("NotAServer.txt"));
    {
        // The inner scope closes the stream, so the text is in the file before anything tries to
        // load it.
        std::ofstream text(machine.c_drive("Plain.dll"));
        text << "not a library";
    }
    auto missing = register_server("C:\\Nowhere.dll", Registration::install);
    // For a file that is not there the outcome stops at the load step, and load_error carries the
    // reason. Plain.dll exists but is no library, hence its different error.
    EXPECT_EQ(missing.reached, programs::regsvr32::RegistrationOutcome::Step::loaded);
    EXPECT_EQ(missing.load_error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(register_server("C:\\Plain.dll", Registration::install).load_error,
              static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    // The handler's own file under another name is still a server.
    EXPECT_EQ(register_server("C:\\NotAServer.txt", Registration::install).result, S_OK);
    // 126 is ERROR_MOD_NOT_FOUND in decimal, the load error checked above.
    EXPECT_EQ(programs::regsvr32::outcome_text("C:\\Nowhere.dll", Registration::install, missing),
              "LoadLibrary(\"C:\\Nowhere.dll\") failed: error 126.");
}

TEST_F(InProcServer, CreationLoadsTheServerAndTheLastReleaseLetsItGo)
{
    registered();
    // Registering loaded the library and freed it again, so the load seen below comes from the
    // creation.
    EXPECT_FALSE(handler_loaded());

    IShellExtInit *init = nullptr;
    ASSERT_EQ(CoCreateInstance(handler_clsid(), nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit,
                               reinterpret_cast<void **>(&init)),
              S_OK);
    ASSERT_NE(init, nullptr);
    EXPECT_TRUE(handler_loaded());
    // The factory is gone once the object is made: only the object is alive.
    EXPECT_EQ(init->AddRef(), 2u);
    // Back to one reference, the one that `init` holds.
    EXPECT_EQ(init->Release(), 1u);

    IContextMenu *menu = nullptr;
    ASSERT_EQ(init->QueryInterface(IID_IContextMenu, reinterpret_cast<void **>(&menu)), S_OK);
    IUnknown *identity = nullptr;
    ASSERT_EQ(menu->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&identity)), S_OK);
    // COM's identity rule: asking any interface of an object for IUnknown gives the same pointer,
    // here reached by way of the menu interface.
    EXPECT_EQ(identity, static_cast<IUnknown *>(init));
    // `init`, `menu` and `identity` each held a reference to the one object; two remain.
    EXPECT_EQ(identity->Release(), 2u);

    EXPECT_EQ(can_unload_now(), S_FALSE);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(handler_loaded()) << "a server with live objects stays";

    // The interfaces share one count, so the reference held through `menu` still keeps the object
    // and its server alive.
    EXPECT_EQ(init->Release(), 1u);
    EXPECT_EQ(can_unload_now(), S_FALSE);
    EXPECT_EQ(menu->Release(), 0u);
    // Has to be asked before CoFreeUnusedLibraries, which unloads the library whose entry point
    // this calls.
    EXPECT_EQ(can_unload_now(), S_OK);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(handler_loaded());

    // A second creation loads it again.
    ASSERT_EQ(CoCreateInstance(handler_clsid(), nullptr, CLSCTX_INPROC_SERVER, IID_IContextMenu,
                               reinterpret_cast<void **>(&menu)),
              S_OK);
    EXPECT_TRUE(handler_loaded());
    // Without this release the server would still report a live object when the fixture ends, and
    // would stay loaded.
    menu->Release();
}

TEST_F(InProcServer, ClassObjectsCountAsLiveObjects)
{
    registered();
    IClassFactory *factory = nullptr;
    // Fetches the factory without making an object, so the S_FALSE below is due to the factory
    // alone.
    ASSERT_EQ(CoGetClassObject(handler_clsid(), CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void **>(&factory)),
              S_OK);
    EXPECT_EQ(can_unload_now(), S_FALSE);
    IUnknown *aggregate = nullptr;
    // Starts as a non-null address, so the null checked below must have been written by the
    // failing call.
    void *made = &aggregate;
    EXPECT_EQ(factory->CreateInstance(factory, IID_IUnknown, &made), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    // The factory was also passed as the outer object; reaching zero shows that the refused
    // creation kept no reference to it.
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(can_unload_now(), S_OK);
}

TEST_F(InProcServer, FailuresFreeWhatTheyMadeAndSayWhy)
{
    registered();
    void *object = &object;
    // The handler has no IMalloc, so creation gets as far as the server and fails on the
    // interface. The library stays loaded after that, which lets can_unload_now ask it.
    EXPECT_EQ(CoCreateInstance(handler_clsid(), nullptr, CLSCTX_INPROC_SERVER, IID_IMalloc, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(can_unload_now(), S_OK) << "a failed query frees the object and the factory";

    CLSID unknown{};
    CLSIDFromString(u"{00000000-1111-2222-3333-444444444444}", &unknown);
    // A well-formed id that has no key in the registry.
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    // This class is registered, but only as an in-process server, and a local one is asked for.
    EXPECT_EQ(CoCreateInstance(handler_clsid(), nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);

    // A server the registry names but that is not there.
    std::filesystem::remove(machine.c_drive("WINDOWS/system32/" HANDLER_FILE_NAME));
    // A server that is already loaded is found by its path without touching the file. Unless the
    // handler is dropped here, the missing file would go unnoticed.
    CoFreeUnusedLibraries();
    EXPECT_EQ(CoCreateInstance(handler_clsid(), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CO_E_DLLNOTFOUND);

    CoUninitialize();
    // The file is still missing, so this different answer shows that the check for initialisation
    // comes before the search for the server.
    EXPECT_EQ(CoCreateInstance(handler_clsid(), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CO_E_NOTINITIALIZED);
    // Gives the fixture's own CoUninitialize a call to match.
    CoInitialize(nullptr);
}

TEST_F(InProcServer, TheHandlerReadsTheSelectionAddsItsItemAndRecordsTheInvocation)
{
    registered();
    IShellExtInit *init = nullptr;
    ASSERT_EQ(CoCreateInstance(handler_clsid(), nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit,
                               reinterpret_cast<void **>(&init)),
              S_OK);
    IDataObject *data = nullptr;
    ASSERT_EQ(win32::shell::create_selection_data({"C:\\a.txt", "C:\\Folder"}, IID_IDataObject,
                                                  reinterpret_cast<void **>(&data)),
              S_OK);
    EXPECT_EQ(init->Initialize(nullptr, data, nullptr), S_OK);
    // Zero shows that the handler kept no reference to the data object: it must have taken the
    // names during Initialize, and the record checked further down depends on them.
    EXPECT_EQ(data->Release(), 0u);

    IContextMenu *menu = nullptr;
    ASSERT_EQ(init->QueryInterface(IID_IContextMenu, reinterpret_cast<void **>(&menu)), S_OK);
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 1, "Open");
    // With CMF_DEFAULTONLY the handler adds nothing, and a code of zero in the result says that no
    // ids were used.
    EXPECT_EQ(menu->QueryContextMenu(popup, 0, 100, 200, CMF_DEFAULTONLY), S_OK);
    EXPECT_EQ(GetMenuItemCount(popup), 1);
    // The code part of the result is the highest id offset used plus one: a single item at offset
    // 0 gives 1.
    EXPECT_EQ(menu->QueryContextMenu(popup, 0, 100, 200, CMF_NORMAL), MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1));
    ASSERT_EQ(GetMenuItemCount(popup), 2);
    char text[64] = {};
    // The item was inserted at position 0, which pushed "Open" down to position 1.
    GetMenuStringA(popup, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, HANDLER_ITEM_TEXT);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    // Only the fields named in the mask are filled in, so both the id and the bitmaps have to be
    // asked for.
    info.fMask = MIIM_ID | MIIM_CHECKMARKS;
    ASSERT_TRUE(GetMenuItemInfoA(popup, 0, TRUE, &info));
    // 100 is the first id offered to QueryContextMenu, so the item has offset 0.
    EXPECT_EQ(info.wID, 100u);
    BITMAP bitmap{};
    ASSERT_NE(info.hbmpUnchecked, nullptr) << "the item carries the handler's bitmap";
    ASSERT_EQ(GetObjectA(info.hbmpUnchecked, sizeof bitmap, &bitmap), static_cast<int>(sizeof bitmap));
    EXPECT_EQ(bitmap.bmWidth, 16);
    EXPECT_EQ(bitmap.bmHeight, 16);

    CMINVOKECOMMANDINFO invoke{};
    invoke.cbSize = sizeof invoke;
    // The verb is a number carried in a pointer: the offset of the item, which is its menu id 100
    // less the first id 100.
    invoke.lpVerb = MAKEINTRESOURCEA(0);
    EXPECT_EQ(menu->InvokeCommand(&invoke), S_OK);
    // The handler records the selected paths in their order, joined by a bar.
    EXPECT_EQ(text_value(HKEY_CURRENT_USER, HANDLER_RECORD_KEY, HANDLER_RECORD_VALUE).value_or(""),
              "C:\\a.txt|C:\\Folder");
    // A verb given as text instead of an offset, which this handler refuses.
    invoke.lpVerb = "open";
    EXPECT_EQ(menu->InvokeCommand(&invoke), E_INVALIDARG);

    DestroyMenu(popup);
    menu->Release();
    init->Release();
    // Asked while the library is still loaded; the fixture unloads it afterwards.
    EXPECT_EQ(can_unload_now(), S_OK);
}

} // namespace
