/*
 * Checks that windows registered for shell change notifications hear the events they asked for,
 * with the right items, and nothing more. Most tests connect to a machine's host and put a
 * recording window in place of the process's window delivery. They register it, cause a change
 * from another program or by attaching a disk, and wait until the window has recorded enough. The
 * last test uses a real window on a machine in this process and empties its message queue itself.
 * In both, the items are turned into strings while the message is being handled, so the checks can
 * run later.
 */
#include "OnAMachine.h"
#include "Subprocess.h"
#include "TemporaryMachine.h"

#include "win32/KernelPort.h"
#include "win32/user32/StationLink.h"

#include <shlobj.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::testing::Subprocess;

// The messages differ so that one window can hold several registrations and tell their
// notifications apart. deliver_posted also picks the way of reading by the message, and
// register_window sets the matching flag.
constexpr UINT old_delivery_message = WM_USER + 50;
constexpr UINT new_delivery_message = WM_USER + 51;
constexpr UINT other_message = WM_USER + 52;

// One notification with its items already turned into paths, so it stays valid after the id lists
// are gone.
struct Heard {
    UINT message;
    LONG event;
    std::optional<std::string> item1;
    std::optional<std::string> item2;
};

// Keeps two cases apart: no item at all gives nullopt, and an item that has no path gives a
// question mark.
std::optional<std::string> path_of(LPITEMIDLIST list)
{
    if (list == nullptr)
        return std::nullopt;
    char path[MAX_PATH];
    return SHGetPathFromIDListA(list, path) ? std::optional<std::string>(path) : std::optional<std::string>("?");
}

// One window of this process, standing in for its window model: it reads each notification posted
// to it the way its message's delivery says, while the message is being handled.
class NotifiedWindow final : public win32::ui::WindowDelivery {
public:
    HWND window() const { return window_; }

    DWORD deliver_posted(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (window != window_)
            return ERROR_INVALID_WINDOW_HANDLE;
        Heard heard{message, 0, std::nullopt, std::nullopt};
        // In the new delivery wParam is a handle and lParam a process id. Locking them yields the
        // items and the event.
        if (message == new_delivery_message) {
            LPITEMIDLIST *items = nullptr;
            HANDLE lock = SHChangeNotification_Lock(reinterpret_cast<HANDLE>(wParam), static_cast<DWORD>(lParam), &items,
                                                    &heard.event);
            if (lock == nullptr)
                return ERROR_INVALID_HANDLE;
            // The items belong to the locked notification, so their paths are copied out before
            // the unlock.
            heard.item1 = path_of(items[0]);
            heard.item2 = path_of(items[1]);
            SHChangeNotification_Unlock(lock);
        } else {
            // In the old delivery wParam points to the two id lists and lParam is the event
            // itself.
            auto *items = reinterpret_cast<LPITEMIDLIST *>(wParam);
            heard.event = static_cast<LONG>(lParam);
            heard.item1 = path_of(items[0]);
            heard.item2 = path_of(items[1]);
        }
        // Taken after the shell calls, so the lock covers just the record that wait_for reads from
        // the test's thread.
        std::lock_guard guard(lock_);
        heard_.push_back(heard);
        arrived_.notify_all();
        return ERROR_SUCCESS;
    }
    DWORD deliver_sent(HWND, UINT, WPARAM, LPARAM, UINT, LRESULT &) override { return ERROR_INVALID_WINDOW_HANDLE; }
    DWORD show(HWND, int, BOOL &) override { return ERROR_INVALID_WINDOW_HANDLE; }
    DWORD text_of(HWND window, std::string &title) override
    {
        title = "Notified";
        return window == window_ ? ERROR_SUCCESS : ERROR_INVALID_WINDOW_HANDLE;
    }
    std::vector<win32::ui::TopLevelWindow> top_level_windows() override { return {}; }

    // What the window heard by the time it heard `count` notifications of `message`, or after a while.
    std::vector<Heard> wait_for(UINT message, std::size_t count)
    {
        std::unique_lock guard(lock_);
        // The wait ends as soon as enough notifications are there and gives up after ten seconds.
        // It returns whatever was heard in either case, so callers have to check the size.
        arrived_.wait_for(guard, std::chrono::seconds(10), [&] { return of(message).size() >= count; });
        return of(message);
    }

private:
    // The caller must hold lock_. The matches are copied, so the result can be used after the lock
    // is released.
    std::vector<Heard> of(UINT message) const
    {
        std::vector<Heard> found;
        for (const Heard &heard : heard_)
            if (heard.message == message)
                found.push_back(heard);
        return found;
    }

    // The handle carries this process's id and the number 1. The registration test builds handles
    // with another process id or number to get ones that are refused.
    HWND window_ = win32::ui::make_window_handle(GetCurrentProcessId(), 1);
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<Heard> heard_;
};

// A machine whose host this process is connected to, with a window here to register.
class ShellNotifications : public ::testing::Test {
protected:
    // The delivery in use is saved before the body replaces it. The machine and the window are
    // members and already exist when the body runs.
    ShellNotifications() : model_delivery(win32::ui::window_delivery())
    {
        win32::ui::set_window_delivery(&window);
        auto port = win32::connect_remote_port(machine.layout().root);
        if (port.ok())
            win32::install_kernel_port(port.value());
    }
    ~ShellNotifications() override
    {
        // Registrations end while the port is still installed and the window still there. An id
        // that a test has already ended is harmless here, since a second deregistration just
        // returns FALSE.
        for (ULONG id : registered)
            SHChangeNotifyDeregister(id);
        win32::install_kernel_port(nullptr);
        win32::ui::set_window_delivery(model_delivery);
    }

    // Registers the test's window for one entry and remembers the id for the destructor. Without a
    // folder the entry's list is null, which stands for every place.
    ULONG register_window(UINT message, LONG events, const char *folder = nullptr, bool recursive = true)
    {
        std::vector<BYTE> list;
        if (folder) {
            // An id list as this shell makes them: one id holding the path.
            std::size_t id_size = 2 + std::strlen(folder) + 1;
            // For C:\Watched, 10 characters, the id takes 2 + 10 + 1 = 13 bytes and the list 15.
            // Byte 0 holds 13, the path starts at byte 2, and the zeros left by assign end both
            // the path and the list.
            list.assign(id_size + 2, 0);
            // Just the low byte of the size is written, so the folder may have at most 252
            // characters.
            list[0] = static_cast<BYTE>(id_size);
            std::memcpy(list.data() + 2, folder, std::strlen(folder));
        }
        SHChangeNotifyEntry entry{folder ? reinterpret_cast<LPCITEMIDLIST>(list.data()) : nullptr, recursive};
        // The flag for the new delivery has to follow the message, because deliver_posted reads
        // the parameters according to the message.
        int sources = SHCNRF_ShellLevel | SHCNRF_InterruptLevel |
                      (message == new_delivery_message ? SHCNRF_NewDelivery : 0);
        ULONG id = SHChangeNotifyRegister(window.window(), sources, events, message, 1, &entry);
        // Zero means the registration was refused, so there is nothing to end later.
        if (id != 0)
            registered.push_back(id);
        return id;
    }

    // Another program tells the shell of these changes, each an event and a path.
    void notify_from_another_program(const std::vector<std::pair<LONG, std::string>> &changes)
    {
        // The probe gets the machine's root and then pairs of arguments, the event as a decimal
        // number followed by its path.
        std::vector<std::string> argv{KORVANA_SHELL_NOTIFY_PROBE, machine.layout().root.string()};
        for (const auto &[event, path] : changes) {
            argv.push_back(std::to_string(event));
            argv.push_back(path);
        }
        Subprocess probe(argv);
        // The program has ended when this returns, but the window may hear of the changes later,
        // so tests still go through wait_for.
        EXPECT_EQ(probe.wait(), 0);
    }

    // An image disk with one partition; the root of the letter the machine gives it.
    std::string plug_disk()
    {
        // 8 MiB is 16384 sectors of 512 bytes. The partition runs from sector 2048 up to 6144 and
        // so lies inside the image.
        std::vector<char> image(8u << 20, 0);
        const std::uint32_t first = 2048, sectors = 4096;
        // The first entry of a master boot record's partition table: the type is at offset 4, the
        // first sector at 8 and the number of sectors at 12. The two bytes at 510 are the
        // signature that marks the record as valid.
        char *entry = image.data() + 446;
        entry[4] = 0x06;
        std::memcpy(entry + 8, &first, 4);
        std::memcpy(entry + 12, &sectors, 4);
        image[510] = static_cast<char>(0x55);
        image[511] = static_cast<char>(0xAA);
        std::filesystem::path path = machine.layout().disks() / "plugged.img";
        std::ofstream(path, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
        // Read before the disk is attached, so that the letter that is new afterwards must be the
        // disk's. If bit 3 is the one added, the result is D:\.
        DWORD before = GetLogicalDrives();
        EXPECT_TRUE(win32::kernel_port()->kernel().attach_disk(path.string(), {}).ok());
        DWORD added = GetLogicalDrives() & ~before;
        for (int letter = 0; letter < 26; ++letter)
            if (added & (1u << letter))
                return std::string(1, static_cast<char>('A' + letter)) + ":\\";
        // No new letter appeared. The caller can tell by the empty string.
        return "";
    }

    // The window model's own, which this test's window stands in for while it runs.
    win32::ui::WindowDelivery *model_delivery;
    host::testing::TemporaryMachine machine;
    NotifiedWindow window;
    std::vector<ULONG> registered;
};

TEST_F(ShellNotifications, AWindowHearsAnotherProgramsChange)
{
    ASSERT_NE(register_window(old_delivery_message, SHCNE_UPDATEDIR), 0u);
    notify_from_another_program({{SHCNE_UPDATEDIR, "C:\\Some Folder"}});
    auto heard = window.wait_for(old_delivery_message, 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, SHCNE_UPDATEDIR);
    EXPECT_EQ(heard[0].item1, "C:\\Some Folder");
    EXPECT_EQ(heard[0].item2, std::nullopt);
}

TEST_F(ShellNotifications, AWindowOfTheNewDeliveryHearsADriveArrive)
{
    // Asks for removal as well, so the event heard shows which of the two was reported.
    ASSERT_NE(register_window(new_delivery_message, SHCNE_DRIVEADD | SHCNE_DRIVEREMOVED), 0u);
    std::string root = plug_disk();
    ASSERT_FALSE(root.empty());
    auto heard = window.wait_for(new_delivery_message, 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, SHCNE_DRIVEADD);
    EXPECT_EQ(heard[0].item1, root);
    EXPECT_EQ(heard[0].item2, std::nullopt);
}

TEST_F(ShellNotifications, OnlyTheRegisteredEventsInTheWatchedFolderAreHeard)
{
    // The final false makes the registration cover the folder and what lies directly in it, not
    // what is deeper.
    ASSERT_NE(register_window(old_delivery_message, SHCNE_UPDATEDIR | SHCNE_DRIVEADD, "C:\\Watched", false), 0u);
    // Two of the six are heard. Watched Too begins with the same letters but is another folder, so
    // a comparison of prefixes alone would let it through. The last path is directly below the
    // watched folder and differs in case, which must not matter.
    notify_from_another_program({
        {SHCNE_UPDATEDIR, "C:\\Other"},
        {SHCNE_UPDATEDIR, "C:\\Watched Too"},
        {SHCNE_UPDATEITEM, "C:\\Watched\\a.txt"}, // an event it did not ask for
        {SHCNE_UPDATEDIR, "C:\\Watched\\Sub\\Deeper"}, // below what a registration that does not recurse hears
        {SHCNE_DRIVEADD, "Q:\\"},                      // an event of the whole machine, heard wherever it is
        {SHCNE_UPDATEDIR, "c:\\watched\\sub"},
    });
    // One watch hears in order, so the last one heard means the others were passed over.
    auto heard = window.wait_for(old_delivery_message, 2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].event, SHCNE_DRIVEADD);
    EXPECT_EQ(heard[0].item1, "Q:\\");
    EXPECT_EQ(heard[1].event, SHCNE_UPDATEDIR);
    EXPECT_EQ(heard[1].item1, "c:\\watched\\sub");
}

TEST_F(ShellNotifications, ADeregisteredWindowHearsNothing)
{
    // The same window registers twice under different messages, so ending one registration can be
    // checked against the other that stays.
    ULONG ended = register_window(old_delivery_message, SHCNE_ALLEVENTS);
    ASSERT_NE(ended, 0u);
    ASSERT_NE(register_window(other_message, SHCNE_ALLEVENTS), 0u);
    EXPECT_TRUE(SHChangeNotifyDeregister(ended));
    EXPECT_FALSE(SHChangeNotifyDeregister(ended));
    notify_from_another_program({{SHCNE_UPDATEDIR, "C:\\After"}});
    plug_disk();
    // The registration still there hears both, so both were told.
    EXPECT_EQ(window.wait_for(other_message, 2).size(), 2u);
    // A count of 0 is met at once, so this reads what has been recorded without waiting the ten
    // seconds.
    EXPECT_TRUE(window.wait_for(old_delivery_message, 0).empty());
}

TEST_F(ShellNotifications, OnlyThisProcesssWindowsRegisterAndOnlyNotificationsAreLocked)
{
    SHChangeNotifyEntry everything{nullptr, TRUE};
    EXPECT_EQ(SHChangeNotifyRegister(nullptr, SHCNRF_ShellLevel, SHCNE_ALLEVENTS, WM_USER, 1, &everything), 0u);
    // Three handles are refused: null, one of another process, and one of this process whose
    // number is not the test window's.
    HWND foreign = win32::ui::make_window_handle(GetCurrentProcessId() + 1, 1);
    EXPECT_EQ(SHChangeNotifyRegister(foreign, SHCNRF_ShellLevel, SHCNE_ALLEVENTS, WM_USER, 1, &everything), 0u);
    HWND unknown = win32::ui::make_window_handle(GetCurrentProcessId(), 2);
    EXPECT_EQ(SHChangeNotifyRegister(unknown, SHCNRF_ShellLevel, SHCNE_ALLEVENTS, WM_USER, 1, &everything), 0u);

    LPITEMIDLIST *items = nullptr;
    LONG event = 0;
    // A real handle, but to an object of another kind, so locking has to look at what the handle
    // refers to and not just at whether it is open.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    EXPECT_EQ(SHChangeNotification_Lock(mutex, GetCurrentProcessId(), &items, &event), nullptr);
    EXPECT_FALSE(SHChangeNotification_Unlock(mutex));
    CloseHandle(mutex);
}

// A window of the real model on a machine in this process, whose broadcasts arrive in the sending
// thread: the notification is in the window's queue when SHChangeNotify returns.
constexpr UINT model_message = WM_USER + 60;

// The window procedure is a plain function and cannot reach a test's variables, so what it hears
// is kept here. Nothing empties it, so another test using it would have to clear it first.
std::vector<Heard> &heard_by_model_window()
{
    static std::vector<Heard> heard;
    return heard;
}

LRESULT CALLBACK reading_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != model_message)
        return DefWindowProcA(window, message, wParam, lParam);
    // The id lists are read here, while the message is being handled, and just their paths are
    // kept for the test.
    auto *items = reinterpret_cast<LPITEMIDLIST *>(wParam);
    heard_by_model_window().push_back({message, static_cast<LONG>(lParam), path_of(items[0]), path_of(items[1])});
    return 0;
}

class ModelWindowNotifications : public OnAMachine {};

TEST_F(ModelWindowNotifications, TheWindowReadsTheItemsWhileItHandlesTheMessage)
{
    WNDCLASSA listener{};
    listener.lpfnWndProc = reading_procedure;
    listener.lpszClassName = "KorvanaShellListener";
    ASSERT_NE(RegisterClassA(&listener), 0);
    HWND window = CreateWindowExA(0, "KorvanaShellListener", "Listener", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SHChangeNotifyEntry everything{nullptr, TRUE};
    // Registers for SHCNE_UPDATEDIR alone, so of the two changes sent below the SHCNE_CREATE must
    // not arrive.
    ULONG id = SHChangeNotifyRegister(window, SHCNRF_ShellLevel, SHCNE_UPDATEDIR, model_message, 1, &everything);
    ASSERT_NE(id, 0u);
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, "C:\\Model", nullptr);
    SHChangeNotify(SHCNE_CREATE, SHCNF_PATHA, "C:\\Model\\new.txt", nullptr);
    MSG message;
    // PeekMessageA returns at once when the queue is empty, which ends the loop. No waiting is
    // needed, since the notifications are already queued by now.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    ASSERT_EQ(heard_by_model_window().size(), 1u);
    EXPECT_EQ(heard_by_model_window()[0].event, SHCNE_UPDATEDIR);
    EXPECT_EQ(heard_by_model_window()[0].item1, "C:\\Model");
    EXPECT_EQ(heard_by_model_window()[0].item2, std::nullopt);
    // The registration ends before its window is destroyed, and the class is unregistered last
    // because a class with a window left cannot be.
    EXPECT_TRUE(SHChangeNotifyDeregister(id));
    EXPECT_TRUE(DestroyWindow(window));
    UnregisterClassA("KorvanaShellListener", nullptr);
}

} // namespace
