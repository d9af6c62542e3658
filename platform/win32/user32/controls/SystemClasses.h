// The window classes every process has from the start: the standard controls and the common
// controls. Their names match whatever case a program writes them in.
#pragma once

#include <windows.h>

namespace win32::ui {

class WindowModel;

struct SystemClass {
    const char *name;
    UINT style;
    WNDPROC procedure;
};

// Each is constant-initialised, so the model may register them before any other start-up runs.
extern const SystemClass button_class;
extern const SystemClass edit_class;
extern const SystemClass static_class;
extern const SystemClass list_box_class;
extern const SystemClass combo_box_class;
extern const SystemClass progress_class;
extern const SystemClass updown_class;
extern const SystemClass list_view_class;
extern const SystemClass header_class;
extern const SystemClass toolbar_class;
extern const SystemClass status_bar_class;
extern const SystemClass tree_view_class;
extern const SystemClass tool_tip_class;
extern const SystemClass animate_class;
extern const SystemClass combo_box_ex_class;

// Called once by the model as it is made, with nothing else able to reach it yet.
void register_system_classes(WindowModel &model);

} // namespace win32::ui
