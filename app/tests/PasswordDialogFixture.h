// A machine for the password dialogs: the program's data files and registry keys, message boxes
// answered by script, and a person at the dialogs.
#pragma once

#include "DialogPerson.h"
#include "OnAMachineForTheDataFiles.h"

#include "app/KVpassWord.h"
#include "app/resource.h"
#include "engine/PasswordStore.h"
#include "engine/RegistryAccess.h"

#include <afxwin.h>

namespace app::testing {

// The program's prompt behind the password store's checks.
class PromptingUserInterface : public CEngineUserInterface {
public:
    BOOL VerifyPassword(const CString &expected, int mode) override { return ::VerifyPassword(expected, mode); }
    void ViewActivityLog(const CString &) override {}
};

class PasswordDialogs : public engine::testing::OnAMachineForTheDataFiles {
protected:
    void SetUp() override
    {
        OnAMachineForTheDataFiles::SetUp();
        SetEngineUserInterface(&prompting);
    }
    void TearDown() override
    {
        Person::instance().stop();
        CWnd::DeleteTempMap();
        OnAMachineForTheDataFiles::TearDown();
    }

    // The person will work the next dialog with these steps.
    static void person_does(std::deque<Step> steps) { Person::instance().start(std::move(steps)); }
    static bool person_ran_out() { return Person::instance().ran_out(); }

    static std::string hint_value(const char *name)
    {
        CString text;
        if (!CRegistryAccess::ReadString(HKEY_CURRENT_USER, "Software\\Korvana", name, text))
            return "<missing>";
        return text.GetString();
    }
    static void set_hint_value(const char *name, const std::string &text)
    {
        ASSERT_TRUE(CRegistryAccess::WriteString(HKEY_CURRENT_USER, "Software\\Korvana", name, REG_SZ, text.c_str()));
    }
    static std::string program_string(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text.GetString();
    }
    // The texts of the boxes shown, each as its string id's text.
    static std::vector<std::string> strings(std::initializer_list<UINT> ids)
    {
        std::vector<std::string> texts;
        for (UINT id : ids)
            texts.push_back(program_string(id));
        return texts;
    }

    // The password store as the program's next run sees it: from QV.bin, not from a cache.
    static std::string stored_slot(int slot) { return ReadPasswordSlot(slot).GetString(); }

    CPasswordStore passwords;
    PromptingUserInterface prompting;
};

} // namespace app::testing
