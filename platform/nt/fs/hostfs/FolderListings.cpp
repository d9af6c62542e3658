#include "nt/fs/hostfs/FolderListings.h"

#include "nt/fs/hostfs/AttributeStore.h"

#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace nt::fs::hostfs {
namespace {

// What changes a folder's listing; a folder's own atime, and its subfolders' times and
// attributes, are looked at afresh by every listing and change nothing kept.
constexpr std::uint32_t watched_changes = IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                          IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t changes_of_names = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t folder_gone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// What is kept stays bounded: past this many folders, every folder is read afresh.
constexpr std::size_t most_watched_folders = 4096;
constexpr std::size_t news_buffer_bytes = 16u << 10;

// Whether an event leaves what the watched folder's listing keeps as it was.
bool changes_nothing_kept(const inotify_event &event)
{
    std::uint32_t kind = event.mask & ~IN_ISDIR;
    if (event.len == 0 || event.name[0] == '\0') // the folder itself
        return !(kind & folder_gone);
    if (event.mask & IN_ISDIR)
        return !(kind & changes_of_names);
    // The store reading a sidecar changes nothing shown.
    return kind == IN_ACCESS && is_sidecar_name(event.name);
}

} // namespace

FolderListings::FolderListings() : news_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

std::optional<FolderListings::Identity> FolderListings::identity_of(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
}

std::shared_ptr<FolderListing> FolderListings::find(int fd)
{
    take_news();
    auto identity = identity_of(fd);
    auto watch = identity ? watch_of_.find(*identity) : watch_of_.end();
    if (watch == watch_of_.end())
        return nullptr;
    return by_watch_[watch->second];
}

std::shared_ptr<FolderListing> FolderListings::start(int fd)
{
    auto listing = std::make_shared<FolderListing>();
    auto identity = identity_of(fd);
    if (!news_ || !identity)
        return listing;
    take_news();
    if (auto old = watch_of_.find(*identity); old != watch_of_.end())
        forget(old->second);
    if (by_watch_.size() >= most_watched_folders)
        forget_all();
    // The descriptor names the folder the open holds, wherever its path leads now.
    std::string held = "/proc/self/fd/" + std::to_string(fd);
    int watch = ::inotify_add_watch(news_.get(), held.c_str(), watched_changes);
    if (watch < 0)
        return listing;
    listing->current = true;
    by_watch_[watch] = listing;
    watch_of_[*identity] = watch;
    folder_of_[watch] = *identity;
    return listing;
}

bool FolderListings::still_current(const FolderListing &listing)
{
    take_news();
    return listing.current;
}

void FolderListings::take_news()
{
    if (!news_ || by_watch_.empty())
        return;
    alignas(inotify_event) char buffer[news_buffer_bytes];
    for (;;) {
        ssize_t size = ::read(news_.get(), buffer, sizeof buffer);
        if (size <= 0)
            return;
        for (ssize_t at = 0; at < size;) {
            const auto &event = *reinterpret_cast<const inotify_event *>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                forget_all();
                continue;
            }
            if (!changes_nothing_kept(event))
                forget(event.wd);
        }
    }
}

void FolderListings::forget(int watch)
{
    auto found = by_watch_.find(watch);
    if (found == by_watch_.end())
        return;
    found->second->current = false;
    by_watch_.erase(found);
    watch_of_.erase(folder_of_[watch]);
    folder_of_.erase(watch);
    (void)::inotify_rm_watch(news_.get(), watch);
}

void FolderListings::forget_all()
{
    while (!by_watch_.empty())
        forget(by_watch_.begin()->first);
}

} // namespace nt::fs::hostfs
