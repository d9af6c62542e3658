#include "win32/shell32/ChangeNotification.h"

#include <windows.h>

#include <memory>

namespace win32::shell {
namespace {

LPITEMIDLIST list_of(IdListBytes &bytes)
{
    return bytes.empty() ? nullptr : reinterpret_cast<LPITEMIDLIST>(bytes.data());
}

// What SHChangeNotification_Lock hands out: the notification stays while it is locked, even when
// its registration has let it go meanwhile.
class ChangeLock final : public HandleObject {
public:
    explicit ChangeLock(std::shared_ptr<ChangeNotification> notification) : notification_(std::move(notification)) {}

private:
    std::shared_ptr<ChangeNotification> notification_;
};

} // namespace

ChangeNotification::ChangeNotification(ShellEvent event)
    : event_(std::move(event)), items_{list_of(event_.item1.id_list), list_of(event_.item2.id_list)}
{
}

} // namespace win32::shell

using win32::shell::ChangeLock;
using win32::shell::ChangeNotification;

// The handle is one of this process's, so only this process's id finds it.
HANDLE WINAPI SHChangeNotification_Lock(HANDLE hChange, DWORD dwProcId, LPITEMIDLIST **pppidl, LONG *plEvent)
{
    if (dwProcId != GetCurrentProcessId())
        return nullptr;
    auto notification = std::dynamic_pointer_cast<ChangeNotification>(win32::find_handle(hChange));
    if (!notification)
        return nullptr;
    if (pppidl)
        *pppidl = notification->items();
    if (plEvent)
        *plEvent = notification->event();
    return win32::insert_handle(std::make_shared<ChangeLock>(notification));
}

BOOL WINAPI SHChangeNotification_Unlock(HANDLE hLock)
{
    if (!std::dynamic_pointer_cast<ChangeLock>(win32::find_handle(hLock)))
        return FALSE;
    return win32::remove_handle(hLock) ? TRUE : FALSE;
}
