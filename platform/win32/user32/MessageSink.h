// Where message boxes go: each one is recorded with its text, caption and style, and answered
// from a script, so that a test can read what a program told its user and reply for them. A box
// the script does not answer is shown as a dialog for a person, once there is someone to see it
// (a backing is installed, or a test asks for shown boxes); until then it gets its default button.
#pragma once

#include <windef.h>

#include <deque>
#include <mutex>
#include <optional>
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

    // Records the box; its answer unless it is to be shown as a dialog.
    std::optional<int> record(LPCSTR text, LPCSTR caption, UINT style);
    // Shown or answered whatever the backing (nullopt: shown once a backing is installed).
    void show_boxes(std::optional<bool> shown);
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
    std::optional<bool> shown_as_dialogs_;
};

} // namespace win32::ui
