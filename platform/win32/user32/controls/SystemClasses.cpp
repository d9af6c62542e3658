/*
 * Builds one WindowClass per built-in control from the constant descriptors and hands each to the
 * model, which takes over the pointer.
 */
#include "win32/user32/controls/SystemClasses.h"

#include "win32/user32/WindowModel.h"

namespace win32::ui {

void register_system_classes(WindowModel &model)
{
    const SystemClass *const system_classes[] = {
        &button_class,     &edit_class,     &static_class,  &list_box_class,    &combo_box_class,
        &progress_class,   &updown_class,   &list_view_class, &header_class,    &toolbar_class,
        &status_bar_class, &tree_view_class, &tool_tip_class, &animate_class,   &combo_box_ex_class,
    };
    for (const SystemClass *system : system_classes) {
        auto window_class = std::make_shared<WindowClass>();
        window_class->name = system->name;
        // CS_GLOBALCLASS is added here for every entry, so the descriptors need only carry styles
        // of their own.
        window_class->style = system->style | CS_GLOBALCLASS;
        window_class->procedure = system->procedure;
        model.register_class(std::move(window_class));
    }
}

} // namespace win32::ui
