// Any bytes given to the dialog, menu and accelerator readers: each gives a template or a
// clean error, never a read beyond the bytes or a crash.
#include "win32/user32/AcceleratorTable.h"
#include "win32/user32/DialogTemplate.h"
#include "win32/user32/MenuTemplate.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view bytes{reinterpret_cast<const char *>(data), size};
    (void)win32::parse_dialog_template(bytes);
    (void)win32::parse_menu_template(bytes);
    (void)win32::parse_accelerator_table(bytes);
    return 0;
}
