// Answers of the endpoints whose replies carry Win32 errors, as their interfaces give them: the
// error of a lost host is ERROR_DEVICE_NOT_CONNECTED.
#pragma once

#include "host/services/ServiceControl.h"
#include "host/wire/Call.h"

#include <winerror.h>

#include <optional>

namespace host::client {

template <typename Reply>
using WinAnswered = std::optional<wire::Answer<DWORD, Reply>>;

template <typename Reply>
DWORD error_of(const WinAnswered<Reply> &answer)
{
    return answer ? answer->status : static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED);
}

template <typename Reply>
WinResult<Reply> win_reply_of(WinAnswered<Reply> answer)
{
    if (!answer || (answer->status == ERROR_SUCCESS && !answer->has_reply))
        return platform::fail<DWORD>(ERROR_DEVICE_NOT_CONNECTED);
    if (answer->status != ERROR_SUCCESS)
        return platform::fail(answer->status);
    return std::move(answer->reply);
}

inline WinResult<std::uint32_t> win_handle_of(WinAnswered<wire::HandleRecord> answer)
{
    auto handle = win_reply_of(std::move(answer));
    if (!handle)
        return platform::fail(handle.error());
    return handle.value().handle;
}

} // namespace host::client
