// The gallery program: one dialog with every basic control, a menu and its accelerators, a
// counter the timer ticks, an About box and a modeless Details dialog. It is the platform's own
// program for seeing and driving the user interface, in tests and on a machine.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace ui::gallery {

// The timer's period: the Ticks counter goes up once per period.
constexpr UINT tick_interval = 1000;

class Gallery {
public:
    // The main dialog from the module's resources, shown; null with the last error set.
    static std::unique_ptr<Gallery> open(HINSTANCE instance);
    // Not yet open: open() makes its window.
    explicit Gallery(HINSTANCE instance) : instance_(instance) {}
    ~Gallery();
    Gallery(const Gallery &) = delete;
    Gallery &operator=(const Gallery &) = delete;

    HWND window() const { return main_; }
    // The Details dialog while it is open, else null.
    HWND details() const { return details_; }
    // The program's loop: accelerators, then the dialog keys of each open dialog, until the
    // gallery ends. The command that ended it: IDOK, IDCANCEL or ID_FILE_EXIT.
    int run();
    // What the controls held when OK ended the gallery, one line each; empty otherwise.
    const std::string &report() const { return report_; }

private:
    static INT_PTR CALLBACK main_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK details_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    void initialise(HWND dialog);
    void fill_lists();
    bool command(WORD id, WORD code);
    void tick();
    void reset_ticks();
    void open_details();
    void show_choice(int control, const char *kind);
    void end(int command);

    HINSTANCE instance_;
    HWND main_ = nullptr;
    HWND details_ = nullptr;
    HACCEL accelerators_ = nullptr;
    UINT ticks_ = 0;
    int ended_with_ = 0;
    std::string report_;
};

} // namespace ui::gallery
