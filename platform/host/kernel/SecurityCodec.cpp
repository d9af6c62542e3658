// The codecs of a file's variable records and its security descriptor.
#include "host/kernel/KernelCalls.h"

namespace host::kernel {
namespace {

using wire::DecodeError;
using wire::Fault;

constexpr std::uint32_t all_security_parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                             DACL_SECURITY_INFORMATION | SACL_SECURITY_INFORMATION;

// What a record may bring: answer allows an output length but no input bytes, nothing allows
// neither, and descriptor demands input bytes and no output length.
enum class Carries { answer, nothing, descriptor };

// A record whose code must be one the call knows, with bytes or an answer length as the call takes them.
template <class Valid>
Fault take_coded(wire::Reader &in, ControlArguments &a, Carries carries, Valid valid_code)
{
    ControlRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // The lengths come off the wire, so they are bounded before take_bytes uses one of them.
    bool lengths_fit = record.input_bytes <= wire::max_transfer && record.output_length <= wire::max_transfer;
    // Both sides must agree: a descriptor record without bytes is refused, and so is any other
    // record with bytes.
    bool input_as_asked = (carries == Carries::descriptor) == (record.input_bytes != 0);
    bool output_as_asked = carries == Carries::answer || record.output_length == 0;
    if (!lengths_fit || !input_as_asked || !output_as_asked || !valid_code(record.code))
        return DecodeError::bad_field;
    a = {record.handle, record.code, record.output_length, {}};
    in.take_bytes(a.input, record.input_bytes);
    return {};
}

bool valid_information_class(std::uint32_t code)
{
    // FileMaximumInformation is one past the last class, so it is excluded like 0.
    return code != 0 && code < FileMaximumInformation;
}

bool valid_security_parts(std::uint32_t code)
{
    // The four parts make up 0xF. A code of 0x5 (owner and DACL) passes; 0x14 leaves 0x10 after
    // the mask and is refused, as is 0.
    return code != 0 && (code & ~all_security_parts) == 0;
}

} // namespace

void put(wire::Writer &out, const InformationQueryArguments &a)
{
    put(out, a.control);
}

Fault take(wire::Reader &in, InformationQueryArguments &a)
{
    return take_coded(in, a.control, Carries::answer, valid_information_class);
}

void put(wire::Writer &out, const SecurityQueryArguments &a)
{
    put(out, a.control);
}

Fault take(wire::Reader &in, SecurityQueryArguments &a)
{
    return take_coded(in, a.control, Carries::nothing, valid_security_parts);
}

void put(wire::Writer &out, const SecuritySetArguments &a)
{
    put(out, a.control);
}

Fault take(wire::Reader &in, SecuritySetArguments &a)
{
    return take_coded(in, a.control, Carries::descriptor, valid_security_parts);
}

} // namespace host::kernel
