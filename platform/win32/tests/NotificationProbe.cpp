// A second program for the notification tests: listens on its machine for device broadcasts and
// shell change notifications, says "listening", prints each one it hears on a line, and ends
// after COUNT of them.
//   notification_probe MACHINE COUNT
#include "win32/KernelPort.h"
#include "win32/shell32/ShellChangeReceiver.h"
#include "win32/user32/DeviceChangeReceiver.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    auto port = win32::connect_remote_port(argv[1]);
    if (!port)
        return 3;
    win32::install_kernel_port(port.value());
    int wanted = std::atoi(argv[2]);
    std::mutex lock;
    std::condition_variable heard_all;
    int heard = 0;
    auto count = [&] {
        std::lock_guard guard(lock);
        ++heard;
        heard_all.notify_all();
    };
    auto devices = win32::broadcast::DeviceChangeReceiver::listen([&](WPARAM event, const DEV_BROADCAST_VOLUME &volume) {
        std::printf("device %04x mask %08x flags %u\n", static_cast<unsigned>(event),
                    static_cast<unsigned>(volume.dbcv_unitmask), static_cast<unsigned>(volume.dbcv_flags));
        std::fflush(stdout);
        count();
    });
    auto shell = win32::shell::ShellChangeReceiver::listen([&](const win32::shell::ShellChangeNotice &notice) {
        std::printf("shell %08x kind %u '%s' '%s'\n", static_cast<unsigned>(notice.event), notice.item_kind,
                    notice.item1.c_str(), notice.item2.c_str());
        std::fflush(stdout);
        count();
    });
    if (!devices || !shell)
        return 4;
    std::printf("listening\n");
    std::fflush(stdout);
    std::unique_lock guard(lock);
    heard_all.wait(guard, [&] { return heard >= wanted; });
    return 0;
}
