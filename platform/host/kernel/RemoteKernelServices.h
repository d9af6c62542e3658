// The machine's kernel as a program sees it through the host: KernelServices over the kernel's
// proxy. Reads and writes larger than one request carries are split here.
#pragma once

#include "host/kernel/KernelProxy.h"

namespace host {

class RemoteKernelServices : public KernelServices {
public:
    explicit RemoteKernelServices(client::Connection &connection) : connection_(connection), proxy_(connection) {}

    KORV_KERNEL_SERVICES_OVERRIDES

private:
    client::Connection &connection_;
    kernel::Proxy proxy_;
};

} // namespace host
