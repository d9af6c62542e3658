// Where message boxes go: each one is recorded with its text, caption and style, and answered
// from a script, so that a test can read what a program told its user and reply for them.
#pragma once

#include <windef.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace win32::ui {

struct ShownMessage {
    std::string text;
    std::string caption;
    UINT style;
};

class MessageSink {
public:
    static MessageSink &instance();

    int show(LPCSTR text, LPCSTR caption, UINT style);
    // The next boxes get these answers in order; once they are used up, a box gets its
    // default button.
    void script_answers(std::vector<int> answers);
    std::vector<ShownMessage> shown() const;
    void clear();

private:
    static int default_answer(UINT style);

    mutable std::mutex lock_;
    std::vector<ShownMessage> shown_;
    std::deque<int> answers_;
};

} // namespace win32::ui
