// The shell's change notifications (SHChangeNotify) of every program of the machine, as they were
// sent, for code of the process that has no window to register (SHChangeNotifyRegister): a callback
// registered here, through the kernel port of the process (remote or in-process alike).
#pragma once

#include "base/Result.h"
#include "win32/KernelPort.h"

#include <windef.h>

#include <functional>
#include <memory>
#include <string>

namespace win32::shell {

// What one notification said: its SHCNE_* event and its two items as SHChangeNotify took them,
// of the kind SHCNF_IDLIST, SHCNF_PATHA, SHCNF_PRINTERA or SHCNF_DWORD (wide names arrive as
// their ANSI forms); an id list with its terminator, a DWORD as its four bytes, none as empty.
struct ShellChangeNotice {
    LONG event;
    UINT item_kind;
    std::string item1;
    std::string item2;
};

// Called on a thread of the receiver's, never after the receiver is gone; it must not destroy
// its own receiver.
using ShellChangeCallback = std::function<void(const ShellChangeNotice &notice)>;

class ShellChangeReceiver {
public:
    // The Win32 error when the machine cannot be reached.
    static platform::Result<ShellChangeReceiver, DWORD> listen(ShellChangeCallback callback);

    ShellChangeReceiver(ShellChangeReceiver &&) = default;
    ShellChangeReceiver &operator=(ShellChangeReceiver &&) = default;

private:
    ShellChangeReceiver(std::shared_ptr<KernelPort> port, std::unique_ptr<host::DriveWatch> watch);

    // The watch goes before the port it came through.
    std::shared_ptr<KernelPort> port_;
    std::unique_ptr<host::DriveWatch> watch_;
};

} // namespace win32::shell
