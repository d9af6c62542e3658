// The class factory and the context-menu handler as the shell drives them: identity and counts,
// the selection Initialize accepts and refuses, the item QueryContextMenu adds.
#include "ShellextOnAMachine.h"

#include <gtest/gtest.h>

namespace {

using MenuHandler = ShellextOnAMachine;

// Follows the module's live object count from 0 to 1 and back while a class object exists.
// CanUnloadModule must answer S_FALSE as long as the count is not zero, or COM could unload code
// that is still in use.
TEST_F(MenuHandler, TheClassObjectIsOnlyForTheHandlersClassAndCountsWhileItLives)
{
    // The pointer starts as a non-null marker, so the null check below passes only if the failed
    // call cleared it. The other refusals use the same device.
    void *object = reinterpret_cast<void *>(1);
    EXPECT_EQ(GetDeleteMenuClassObject(IID_IContextMenu, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);

    ASSERT_EQ(GetLiveObjectCount(), 0);
    EXPECT_EQ(CanUnloadModule(), S_OK);
    IUnknown *factory = nullptr;
    ASSERT_EQ(GetDeleteMenuClassObject(CLSID_DeleteMenuExt, IID_IUnknown, reinterpret_cast<void **>(&factory)), S_OK);
    EXPECT_EQ(GetLiveObjectCount(), 1);
    EXPECT_EQ(CanUnloadModule(), S_FALSE);

    // A successful QueryInterface adds a reference, so the factory is now held twice and needs
    // both Release calls below. Two references to one object still count as one live object.
    IClassFactory *asFactory = nullptr;
    ASSERT_EQ(factory->QueryInterface(IID_IClassFactory, reinterpret_cast<void **>(&asFactory)), S_OK);
    // COM identity: asking one object for IUnknown has to give the same pointer each time.
    EXPECT_EQ(static_cast<IUnknown *>(asFactory), factory);
    void *other = reinterpret_cast<void *>(1);
    EXPECT_EQ(factory->QueryInterface(IID_IContextMenu, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(asFactory->LockServer(TRUE), S_OK);
    asFactory->Release();
    factory->Release();
    EXPECT_EQ(GetLiveObjectCount(), 0);
    EXPECT_EQ(CanUnloadModule(), S_OK);
}

TEST_F(MenuHandler, CreationRefusesAggregationAndFreesWhatAFailedQueryMade)
{
    IClassFactory *factory = nullptr;
    ASSERT_EQ(GetDeleteMenuClassObject(CLSID_DeleteMenuExt, IID_IClassFactory, reinterpret_cast<void **>(&factory)),
              S_OK);
    void *object = reinterpret_cast<void *>(1);
    // Any non-null outer object asks for aggregation; the factory serves as one because it is at
    // hand.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown *>(factory), IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    object = reinterpret_cast<void *>(1);
    // A handler does not offer IClassFactory, so the query on the new object fails and
    // CreateInstance has to free it again.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // Only the factory is left: the refused handler was freed.
    EXPECT_EQ(GetLiveObjectCount(), 1);
    factory->Release();
    EXPECT_EQ(GetLiveObjectCount(), 0);
}

TEST_F(MenuHandler, BothInterfacesShareOneObjectAndOneCount)
{
    IShellExtInit *init = new_handler();
    ASSERT_NE(init, nullptr);
    IUnknown *unknown = nullptr;
    ASSERT_EQ(init->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&unknown)), S_OK);
    // The object is reached through two interfaces, but its identity must not depend on which of
    // them was asked.
    EXPECT_EQ(unknown, static_cast<IUnknown *>(init));
    // Three references are held from here on: init, unknown and menu. Two are released below, and
    // the object must live until the menu's Release returns 0.
    IContextMenu *menu = menu_of(init);
    void *other = reinterpret_cast<void *>(1);
    EXPECT_EQ(menu->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    unknown->Release();
    init->Release();
    EXPECT_EQ(GetLiveObjectCount(), 1) << "the menu interface still holds the object";
    EXPECT_EQ(menu->Release(), 0u);
    EXPECT_EQ(GetLiveObjectCount(), 0);
}

TEST_F(MenuHandler, InitializeKeepsOrdinaryItemsAndRefusesWhatMustNotBeDeleted)
{
    std::string letter = make_file("Docs/letter.txt", 10);
    std::string folder = windows_path("Docs");
    std::string startMenu = static_cast<LPCTSTR>(GetStartMenuPath(nullptr));
    ASSERT_FALSE(startMenu.empty());
    // Windows paths ignore case, so the Start Menu must be recognised in capitals as well.
    std::string startMenuUpper = static_cast<LPCTSTR>(CString(startMenu.c_str()).MakeUpper());
    // Paths are taken in order up to the first refused one. For a file followed by a drive root
    // the call fails, yet the letter before the root is still held, which is why the held paths
    // are listed apart from the result.
    const struct {
        const char *what;
        std::vector<std::string> paths;
        HRESULT result;
        std::vector<std::string> held;
    } cases[] = {
        {"a file", {letter}, S_OK, {letter}},
        {"a folder and a file", {folder, letter}, S_OK, {folder, letter}},
        {"a drive root", {"C:\\"}, E_INVALIDARG, {}},
        {"a file, then a drive root", {letter, "C:\\"}, E_INVALIDARG, {letter}},
        {"the Start Menu folder", {startMenu}, E_INVALIDARG, {}},
        {"the Start Menu folder in other letters", {startMenuUpper}, E_INVALIDARG, {}},
        {"nothing", {}, E_INVALIDARG, {}},
    };
    for (const auto &c : cases) {
        // A new handler for each case, so no selection carries over from the one before.
        IShellExtInit *init = new_handler();
        EXPECT_EQ(initialize(init, c.paths), c.result) << c.what;
        EXPECT_EQ(selection_held(init), c.held) << c.what;
        init->Release();
    }
    EXPECT_EQ(GetLiveObjectCount(), 0);
}

TEST_F(MenuHandler, ASecondInitializeIsForTheNewSelectionOnly)
{
    std::string first = make_file("first.txt", 4);
    std::string second = make_file("second.txt", 4);
    IShellExtInit *init = new_handler();
    ASSERT_EQ(initialize(init, {first}), S_OK);
    // The same object is initialised again, so the first path must be dropped and not added to.
    ASSERT_EQ(initialize(init, {second}), S_OK);
    EXPECT_EQ(selection_held(init), std::vector<std::string>{second});
    // A refused selection leaves nothing of the one before for InvokeCommand to delete.
    EXPECT_EQ(initialize(init, {"C:\\"}), E_INVALIDARG);
    EXPECT_TRUE(selection_held(init).empty());
    // A null data object carries no selection and is refused like an empty one.
    EXPECT_EQ(init->Initialize(nullptr, nullptr, nullptr), E_INVALIDARG);
    init->Release();
}

TEST_F(MenuHandler, TheItemComesWithItsTextAndOneBitmapUnlessOnlyVerbsAreAskedFor)
{
    std::string file = make_file("item.txt", 4);
    IShellExtInit *init = new_handler();
    ASSERT_EQ(initialize(init, {file}), S_OK);
    IContextMenu *menu = menu_of(init);

    // The code part of the result tells the shell how many command ids were used. Zero with a
    // success severity means nothing was added and is not an error.
    const struct {
        UINT flags;
        HRESULT result;
    } refusals[] = {{CMF_DEFAULTONLY, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0)},
                    {CMF_VERBSONLY, MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0)}};
    for (const auto &refusal : refusals) {
        HMENU popup = CreatePopupMenu();
        EXPECT_EQ(menu->QueryContextMenu(popup, 0, 100, 200, refusal.flags), refusal.result) << refusal.flags;
        EXPECT_EQ(GetMenuItemCount(popup), 0) << refusal.flags;
        DestroyMenu(popup);
    }

    // Kept over two separate menus so that their handles can be compared after the loop.
    HBITMAP bitmaps[2] = {};
    for (HBITMAP &bitmap : bitmaps) {
        HMENU popup = CreatePopupMenu();
        AppendMenuA(popup, MF_STRING, 1, "Open");
        AppendMenuA(popup, MF_STRING, 2, "Properties");
        // Inserted at position 1, between Open and Properties, with ids from 100 to 200 on offer.
        // One item takes id 100, so the code part is 1 and the menu grows from two items to three.
        ASSERT_EQ(menu->QueryContextMenu(popup, 1, 100, 200, CMF_NORMAL), MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1));
        ASSERT_EQ(GetMenuItemCount(popup), 3);
        EXPECT_EQ(GetMenuItemID(popup, 1), 100u);
        char text[64] = {};
        GetMenuStringA(popup, 1, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, "Ternwick Nullspan");
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        // Asks for both check-mark bitmaps. The handler sets the unchecked one alone, which
        // Windows draws beside an item that is not checked.
        info.fMask = MIIM_CHECKMARKS;
        ASSERT_TRUE(GetMenuItemInfoA(popup, 1, TRUE, &info));
        EXPECT_NE(info.hbmpUnchecked, nullptr);
        EXPECT_EQ(info.hbmpChecked, nullptr);
        bitmap = info.hbmpUnchecked;
        // Destroying a menu does not free the bitmaps set on its items, so the handle can be used
        // again for the next menu.
        DestroyMenu(popup);
    }
    EXPECT_EQ(bitmaps[0], bitmaps[1]) << "the bitmap is loaded once, not for every menu";
    menu->Release();
    init->Release();
}

TEST_F(MenuHandler, HelpTextIsGrantedWithoutWritingAndEveryOtherRequestRefused)
{
    IShellExtInit *init = new_handler();
    IContextMenu *menu = menu_of(init);
    // The command is an offset from the first id, not the id itself. The handler adds one item, so
    // 0 is valid and 1 is already past the end.
    const struct {
        UINT_PTR command;
        UINT type;
        HRESULT result;
    } requests[] = {
        {0, GCS_HELPTEXTA, S_OK},
        {0, GCS_VERBA, E_INVALIDARG},
        {0, GCS_VALIDATEA, E_INVALIDARG},
        {1, GCS_HELPTEXTA, E_INVALIDARG},
    };
    for (const auto &request : requests) {
        // Filled beforehand to show that the buffer stays as it was even when the answer is S_OK.
        char buffer[32] = "untouched";
        EXPECT_EQ(menu->GetCommandString(request.command, request.type, nullptr, buffer, sizeof buffer), request.result)
            << request.command << "/" << request.type;
        EXPECT_STREQ(buffer, "untouched");
    }
    // A verb given by name is not this handler's.
    CMINVOKECOMMANDINFO byName = {};
    byName.cbSize = sizeof byName;
    // lpVerb holds either a command offset or a pointer to a name. A string pointer must be told
    // apart from an offset and refused, so that it does not start a deletion.
    byName.lpVerb = "delete";
    EXPECT_EQ(menu->InvokeCommand(&byName), E_INVALIDARG);
    menu->Release();
    init->Release();
}

} // namespace
