// libFuzzer over the AVI reader: any bytes may be refused, but a clip it accepts must have
// every frame either painted or refused, in order and back to the first, without reading
// outside the bytes.
#include "win32/comctl32/AviClip.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::span<const BYTE> bytes(data, size);
    auto clip = win32::ui::avi::read_clip(bytes);
    if (!clip)
        return 0;
    win32::ui::avi::FramePainter painter(*clip);
    for (std::size_t frame = 0; frame < clip->frames.size(); ++frame)
        if (!painter.show(frame))
            break;
    (void)painter.show(0);
    return 0;
}
