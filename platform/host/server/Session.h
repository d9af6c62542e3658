// One client of the kernel host: its process, its handles, and the answers to its requests.
// The handles a client holds are numbers of its own; the kernel's handles and the service
// manager's behind them are released when the session ends, however the client ended.
#pragma once

#include "host/broadcasts/Broadcasts.h"
#include "host/broadcasts/DriveBroadcast.h"
#include "host/kernel/KernelServices.h"
#include "host/wire/Protocol.h"
#include "host/registry/RegistryControl.h"
#include "host/services/ServiceControl.h"
#include "host/wire/Wire.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace host {

class Session {
public:
    Session(KernelServices &kernel, ServiceControl &services, RegistryControl &registry, BroadcastControl &broadcasts,
            pid_t pid);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    pid_t pid() const { return pid_; }
    std::size_t open_handles() const { return handles_.size(); }

    // The reply frame to one decoded request.
    std::vector<std::byte> answer(const wire::Request &request, std::uint32_t sequence);
    // The same reply written into `frame`, as the shared-memory lane needs it; its length.
    std::size_t answer_into(const wire::Request &request, std::uint32_t sequence, std::span<std::byte> frame);
    // A reply frame of a status and a value alone: a refused request's, or one the listener answers itself.
    // A new watch socket for drive changes and broadcasts, held for as long as the session; the client's end.
    NtResult<UniqueFd> watch_drives();
    static std::vector<std::byte> status_reply(std::uint16_t op, std::uint32_t sequence, NTSTATUS status,
                                               std::uint32_t value = 0);

private:
    enum class Kind { kernel, service, registry };
    struct Entry {
        Kind kind;
        std::uint64_t target;
    };

    std::uint32_t insert(Kind kind, std::uint64_t target);
    const Entry *find(std::uint32_t handle, Kind kind) const;
    void answer_kernel(const wire::Request &request, wire::Writer &out);
    void answer_services(const wire::Request &request, wire::Writer &out);
    void answer_registry(const wire::Request &request, wire::Writer &out);
    // The registry's handle for a client's: a predefined key's number stands for itself.
    RegistryHandle registry_handle(std::uint32_t handle) const;
    std::size_t answer_read(const wire::TransferArguments &read, std::uint32_t sequence, std::span<std::byte> frame);

    KernelServices &kernel_;
    ServiceControl &services_;
    RegistryControl &registry_;
    BroadcastControl &broadcasts_;
    pid_t pid_;
    std::unordered_map<std::uint32_t, Entry> handles_;
    std::uint32_t next_handle_ = 4;
    std::vector<std::unique_ptr<DriveWatch>> drive_watches_;
};

} // namespace host
