// A person who works the open dialog one step per timer tick, through its controls, as someone
// at the keyboard would: whichever dialog has the focus, whoever made it.
#pragma once

#include <windows.h>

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

} // namespace app::testing
