// Which handlers a kind of item gets: those its key lists, named by their default value or by
// their own name, and only the approved ones.
#include "ContextMenuHandlers.h"
#include "SelfRegistration.h"
#include "ServerOnAMachine.h"

#include <gtest/gtest.h>

namespace {

using namespace programs::explorer;

// Lets the tests plant handler keys and approvals straight in the registry, so lookups can be
// checked for classes that have no server behind them.
class HandlerLookup : public ServerOnAMachine {
protected:
    // A null name writes the key's default value. An existing key is opened rather than replaced,
    // so repeated calls can add values to the same key. A failed assertion leaves only this
    // helper, not the test that called it.
    static void write(HKEY root, const std::string &key, const char *name, const std::string &data)
    {
        HKEY opened = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(data.c_str()),
                       static_cast<DWORD>(data.size() + 1));
        RegCloseKey(opened);
    }
    static CLSID clsid_of(const char16_t *text)
    {
        CLSID clsid{};
        CLSIDFromString(text, &clsid);
        return clsid;
    }
    static constexpr const char *approved = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
};

// Looks handlers up before registration, after it, and once more with the approval withdrawn.
TEST_F(HandlerLookup, RegisteredHandlersServeFilesAndFoldersOnceApproved)
{
    EXPECT_TRUE(approved_handlers(file_kind).empty());
    ASSERT_EQ(programs::regsvr32::register_server(handler_path, programs::regsvr32::Registration::install).result,
              S_OK);
    EXPECT_EQ(approved_handlers(file_kind), std::vector<CLSID>{handler_clsid()});
    EXPECT_EQ(approved_handlers(folder_kind), std::vector<CLSID>{handler_clsid()});

    HKEY list = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, approved, 0, KEY_WRITE, &list), ERROR_SUCCESS);
    // Only the approval goes; the handler's keys under both kinds stay, so the empty result below
    // can only come from the approval check.
    RegDeleteValueA(list, HANDLER_CLSID_TEXT);
    RegCloseKey(list);
    EXPECT_TRUE(approved_handlers(file_kind).empty()) << "an unapproved handler is left out";
}

// Four keys stand for two classes: one named by its key, one by its default value, one key that
// names none and one that repeats the first class.
TEST_F(HandlerLookup, AKeyNamedByItsClassNeedsNoValueAndJunkIsSkipped)
{
    const char *named = "{11111111-2222-3333-4444-555555555555}";
    const char *valued = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
    std::string handlers = "*\\shellex\\ContextMenuHandlers\\";
    // The value has a name of its own, so the default value stays unset and the lookup must fall
    // back to the key's name.
    write(HKEY_CLASSES_ROOT, handlers + named, "Unrelated", "x");
    write(HKEY_CLASSES_ROOT, handlers + "ByValue", nullptr, valued);
    // Neither the value nor the key name "Junk" parses as a class id, so both attempts fail.
    write(HKEY_CLASSES_ROOT, handlers + "Junk", nullptr, "not a class id");
    // The same class reached by another route must not appear a second time.
    write(HKEY_CLASSES_ROOT, handlers + "AgainByValue", nullptr, named);
    // Both classes are approved, so approval cannot be the reason for anything left out.
    for (const char *clsid : {named, valued})
        write(HKEY_LOCAL_MACHINE, approved, clsid, "approved");

    std::vector<CLSID> found = approved_handlers(file_kind);
    ASSERT_EQ(found.size(), 2u) << "each class once, junk left out";
    // Membership is checked instead of position, because the result follows the order in which the
    // registry enumerates the keys.
    EXPECT_NE(std::find(found.begin(), found.end(), clsid_of(u"{11111111-2222-3333-4444-555555555555}")), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), clsid_of(u"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}")), found.end());
    // The keys were written under "*" alone, and a lookup for folders does not fall back to that
    // kind.
    EXPECT_TRUE(approved_handlers(folder_kind).empty());
}

} // namespace
