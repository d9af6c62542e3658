// The records the test driver's IOCTL takes and gives, shared by the driver and its callers.
#pragma once

// devioctl.h builds on the base types of ntdef.h.
#include <ntdef.h>
#include <devioctl.h>

#include <cstddef>

namespace machine::testing {

constexpr ULONG korvtest_transform = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x801, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr std::size_t korvtest_text_bytes = 16;

#pragma pack(push, 1)
// `size` is the size the caller says the record has; the driver takes it only when it is whole.
struct TransformRequest {
    ULONG size;
    ULONG value;
    char text[korvtest_text_bytes];
};
struct TransformAnswer {
    ULONG size;
    ULONG doubled;
    ULONG text_length;
    char upper[korvtest_text_bytes];
};
#pragma pack(pop)
static_assert(sizeof(TransformRequest) == 24 && offsetof(TransformRequest, text) == 8);
static_assert(sizeof(TransformAnswer) == 28 && offsetof(TransformAnswer, upper) == 12);

} // namespace machine::testing
