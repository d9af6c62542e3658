// A video clip from the bytes of an AVI file: its first video stream's frame size, pace,
// palette and frames, which are 8-bit (uncompressed or BI_RLE8) or 24-bit uncompressed. Every
// count, size and offset is checked against the bytes, so a damaged file is refused, never
// read past.
#pragma once

#include "base/Result.h"

#include <windows.h>

#include <span>
#include <vector>

namespace win32::ui::avi {

enum class ClipError {
    none,
    truncated,   // a chunk runs past the end of the bytes or of the list holding it
    not_avi,     // no RIFF "AVI " form
    no_video,    // no main header, no video stream, or no frames
    bad_header,  // a header field no clip has (sizes, planes, palette)
    unsupported, // a depth or compression this reader leaves alone
    too_large,   // a frame larger than any this control shows
    bad_frame,   // a frame's bits too short or their run-length codes broken
};

template <typename T>
using ClipResult = platform::Result<T, ClipError>;

struct Clip {
    LONG width = 0;
    LONG height = 0;
    DWORD frame_microseconds = 0;
    WORD bit_count = 0;
    DWORD compression = 0;
    std::vector<RGBQUAD> palette;
    std::vector<std::span<const BYTE>> frames; // into the bytes read, which must outlive the clip
};

ClipResult<Clip> read_clip(std::span<const BYTE> bytes);

// The picture as the frames so far have left it, 32-bit top-down. A run-length frame paints
// over the one before, so frames are applied in order from the first.
class FramePainter {
public:
    explicit FramePainter(const Clip &clip);

    // Applies frames until `frame` is the one shown (from the first again when going back).
    ClipResult<void> show(std::size_t frame);
    std::size_t shown() const { return shown_; }
    const std::vector<RGBQUAD> &pixels() const { return pixels_; }

private:
    ClipResult<void> apply(std::size_t frame);
    void paint_indexes();

    const Clip &clip_;
    std::vector<BYTE> indexes_; // bottom-up, one a pixel, for the 8-bit forms
    std::vector<RGBQUAD> pixels_;
    std::size_t shown_ = 0;
    bool started_ = false;
};

} // namespace win32::ui::avi
