// A machine for the password dialogs: the program's data files and registry keys, message boxes
// answered by script, and a person who works the open dialog one step per timer tick, through
// its controls, as someone at the keyboard would.
#pragma once

#include "OnAMachineForTheDataFiles.h"

#include "app/KVpassWord.h"
#include "app/resource.h"
#include "engine/PasswordStore.h"
#include "engine/RegistryAccess.h"

#include <afxwin.h>

#include <deque>
#include <functional>
#include <string>

namespace app::testing {

// The dialog that has the focus, whatever created it.
inline HWND open_dialog()
{
    HWND focus = GetFocus();
    return focus ? GetAncestor(focus, GA_ROOT) : nullptr;
}

inline std::string item_text(HWND dialog, int id)
{
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// One thing the person does to the open dialog.
using Step = std::function<void(HWND dialog)>;

inline Step type(int id, std::string text)
{
    return [id, text](HWND dialog) { SetDlgItemTextA(dialog, id, text.c_str()); };
}

// Keys as the edit gets them from the keyboard, one character at a time.
inline Step key_in(int id, std::string text)
{
    return [id, text](HWND dialog) {
        HWND edit = GetDlgItem(dialog, id);
        SetFocus(edit);
        for (char c : text)
            SendMessageA(edit, WM_CHAR, static_cast<BYTE>(c), 0);
    };
}

inline Step click(int id)
{
    return [id](HWND dialog) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); };
}

class Person {
public:
    static Person &instance()
    {
        static Person person;
        return person;
    }
    void start(std::deque<Step> steps)
    {
        steps_ = std::move(steps);
        ran_out_ = false;
        timer_ = SetTimer(nullptr, 0, 5, &Person::tick);
    }
    void stop()
    {
        if (timer_ != 0)
            KillTimer(nullptr, timer_);
        timer_ = 0;
        steps_.clear();
    }
    // The dialog was still open when the steps had been used up.
    bool ran_out() const { return ran_out_; }
    bool done() const { return steps_.empty(); }

private:
    // Once the steps are used up, a dialog still open is cancelled, so a test that expected it
    // to close fails instead of waiting for ever.
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
    {
        Person &person = instance();
        HWND dialog = open_dialog();
        if (dialog == nullptr)
            return;
        if (person.steps_.empty()) {
            person.ran_out_ = true;
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        Step step = person.steps_.front();
        person.steps_.pop_front();
        step(dialog);
    }

    std::deque<Step> steps_;
    bool ran_out_ = false;
    UINT_PTR timer_ = 0;
};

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
        char text[REGISTRY_STRING_BUFFER] = {};
        if (!CRegistryAccess::ReadString(HKEY_CURRENT_USER, "Software\\Korvana", text, name))
            return "<missing>";
        return text;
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
