// A request or event frame taken apart: its header and the body behind it.
#pragma once

#include "host/wire/Frame.h"

#include <cstring>
#include <span>
#include <vector>

namespace host::testing {

inline std::span<const std::byte> body_of(const std::vector<std::byte> &frame)
{
    return std::span(frame).subspan(sizeof(wire::FrameHeader));
}

inline wire::FrameHeader header_of(const std::vector<std::byte> &frame)
{
    wire::FrameHeader header{};
    std::memcpy(&header, frame.data(), sizeof(header));
    return header;
}

} // namespace host::testing
