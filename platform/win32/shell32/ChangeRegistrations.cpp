// SHChangeNotifyRegister: a window of this process hears the shell's notifications as a message
// posted to it. Each registration listens to the machine's broadcasts for itself, so it ends with
// its process however the process ends; the notifications it passes on are made into id lists in
// this process, where the window reads them.
#include "win32/KernelPort.h"
#include "win32/shell32/ChangeNotification.h"
#include "win32/user32/StationLink.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace win32::shell {
namespace {

// A window reads a notification while it handles its message, so a registration keeps only the
// latest; a window this far behind finds the oldest gone.
constexpr std::size_t kept_notifications = 64;

struct WatchedFolder {
    std::optional<std::string> path; // none: every item
    bool recursive;
};

std::string folded(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    while (text.size() > 1 && text.back() == '\\')
        text.pop_back();
    return text;
}

// Paths are compared as Windows names compare: without regard to case or a closing backslash.
bool is_within(const std::string &folder_path, const std::string &item_path, bool recursive)
{
    std::string folder = folded(folder_path);
    std::string item = folded(item_path);
    if (item == folder)
        return true;
    if (item.size() <= folder.size() || item.compare(0, folder.size(), folder) != 0 || item[folder.size()] != '\\')
        return false;
    return recursive || item.find('\\', folder.size() + 1) == std::string::npos;
}

bool watches(const WatchedFolder &folder, const ShellItem &item)
{
    if (!folder.path)
        return true;
    return item.path && is_within(*folder.path, *item.path, folder.recursive);
}

class Registration {
public:
    Registration(HWND window, UINT message, LONG events, bool new_delivery, std::vector<WatchedFolder> folders)
        : window_(window), message_(message), events_(events), new_delivery_(new_delivery),
          folders_(std::move(folders))
    {
    }
    ~Registration()
    {
        // The watch's listener uses the rest, so it goes first.
        watch_.reset();
        for (const Kept &kept : kept_)
            if (kept.handle)
                remove_handle(kept.handle);
    }

    DWORD listen(std::shared_ptr<KernelPort> port)
    {
        auto watch = port->broadcasts().watch_broadcasts([this](const host::Broadcast &heard) {
            for (ShellEvent &event : shell_events_of(heard))
                if (wants(event))
                    deliver(std::move(event));
        });
        if (!watch)
            return ERROR_NOT_READY;
        port_ = std::move(port);
        watch_ = std::move(watch.value());
        return ERROR_SUCCESS;
    }

private:
    struct Kept {
        std::shared_ptr<ChangeNotification> notification;
        HANDLE handle; // the notification's handle for the new delivery
    };

    // Events for the whole machine are heard whatever folders are watched.
    bool wants(const ShellEvent &event) const
    {
        if ((event.event & events_) == 0)
            return false;
        if (event.event & SHCNE_GLOBALEVENTS)
            return true;
        return std::any_of(folders_.begin(), folders_.end(), [&](const WatchedFolder &folder) {
            return watches(folder, event.item1) || watches(folder, event.item2);
        });
    }

    void deliver(ShellEvent event)
    {
        auto notification = std::make_shared<ChangeNotification>(std::move(event));
        Kept kept{notification, new_delivery_ ? insert_handle(notification) : nullptr};
        {
            std::lock_guard guard(lock_);
            kept_.push_back(kept);
            if (kept_.size() > kept_notifications) {
                if (kept_.front().handle)
                    remove_handle(kept_.front().handle);
                kept_.pop_front();
            }
        }
        ui::WindowDelivery *delivery = ui::window_delivery();
        if (!delivery)
            return;
        if (new_delivery_)
            delivery->deliver_posted(window_, message_, reinterpret_cast<WPARAM>(kept.handle),
                                     static_cast<LPARAM>(GetCurrentProcessId()));
        else
            delivery->deliver_posted(window_, message_, reinterpret_cast<WPARAM>(notification->items()),
                                     static_cast<LPARAM>(notification->event()));
    }

    HWND window_;
    UINT message_;
    LONG events_;
    bool new_delivery_;
    std::vector<WatchedFolder> folders_;
    std::mutex lock_;
    std::deque<Kept> kept_;
    std::shared_ptr<KernelPort> port_;
    std::unique_ptr<host::DriveWatch> watch_;
};

struct Registrations {
    std::mutex lock;
    ULONG next = 1;
    std::map<ULONG, std::unique_ptr<Registration>> by_id;
};

Registrations &registrations()
{
    static Registrations table;
    return table;
}

std::vector<WatchedFolder> watched_folders(int count, const SHChangeNotifyEntry *entries)
{
    std::vector<WatchedFolder> folders;
    for (int i = 0; i < count; ++i) {
        LPCITEMIDLIST list = entries[i].pidl;
        bool recursive = entries[i].fRecursive != FALSE;
        if (list == nullptr || list->mkid.cb == 0)
            folders.push_back({std::nullopt, recursive});
        else if (auto path = path_of_id_list(list))
            folders.push_back({std::move(path), recursive});
    }
    return folders;
}

bool is_own_window(HWND window)
{
    return window != nullptr && ui::process_of_window(window) == GetCurrentProcessId() && IsWindow(window);
}

} // namespace
} // namespace win32::shell

using namespace win32::shell;

// A folder whose id list is not one of ours names no item this shell reports: watching it hears
// only the events of the whole machine. Every notification of this machine comes from the shell,
// the drives' included, so of the sources only the way of delivery matters.
ULONG WINAPI SHChangeNotifyRegister(HWND hwnd, int fSources, LONG fEvents, UINT wMsg, int cEntries,
                                    const SHChangeNotifyEntry *pshcne)
{
    if (!is_own_window(hwnd) || cEntries < 0 || (cEntries > 0 && pshcne == nullptr))
        return 0;
    auto port = win32::kernel_port();
    if (!port)
        return 0;
    auto registration = std::make_unique<Registration>(hwnd, wMsg, fEvents, (fSources & SHCNRF_NewDelivery) != 0,
                                                       watched_folders(cEntries, pshcne));
    if (registration->listen(std::move(port)) != ERROR_SUCCESS)
        return 0;
    Registrations &table = registrations();
    std::lock_guard guard(table.lock);
    ULONG id = table.next++;
    table.by_id.emplace(id, std::move(registration));
    return id;
}

BOOL WINAPI SHChangeNotifyDeregister(ULONG ulID)
{
    std::unique_ptr<Registration> ended;
    {
        Registrations &table = registrations();
        std::lock_guard guard(table.lock);
        auto found = table.by_id.find(ulID);
        if (found == table.by_id.end())
            return FALSE;
        ended = std::move(found->second);
        table.by_id.erase(found);
    }
    // Its watch is closed outside the table's lock: a notification being delivered meanwhile
    // may register or deregister again.
    return TRUE;
}
