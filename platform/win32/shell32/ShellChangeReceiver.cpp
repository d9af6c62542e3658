/*
 * Subscribes to the machine's broadcasts through the kernel port and passes on only the shell's
 * changes. The receiver returned holds both port and watch, so listening lasts as long as it does.
 */
#include "win32/shell32/ShellChangeReceiver.h"

#include "host/common/StatusMapping.h"

#include <winerror.h>

namespace win32::shell {

ShellChangeReceiver::ShellChangeReceiver(std::shared_ptr<KernelPort> port, std::unique_ptr<host::DriveWatch> watch)
    : port_(std::move(port)), watch_(std::move(watch))
{
}

platform::Result<ShellChangeReceiver, DWORD> ShellChangeReceiver::listen(ShellChangeCallback callback)
{
    auto port = kernel_port();
    if (!port)
        return platform::fail(static_cast<DWORD>(ERROR_NOT_READY));
    auto watch = port->broadcasts().watch_broadcasts([callback = std::move(callback)](const host::Broadcast &heard) {
        // Broadcasts of other kinds are dropped here, without a call.
        if (const auto *change = std::get_if<host::ShellChange>(&heard))
            callback({change->event, change->item_kind, change->item1, change->item2});
    });
    if (!watch)
        return platform::fail(host::win32_error_of(watch.error()));
    return ShellChangeReceiver(std::move(port), std::move(watch.value()));
}

} // namespace win32::shell
