#!/usr/bin/env python3
"""Writes the animation tests' clips, drawn for them here:

Sweep.avi    20 x 8, four BI_RLE8 frames at 100 ms: a red bar four pixels wide on teal, four
             pixels from the left in the first frame, moves right by its width each frame. The
             first frame is whole, its top row's piece of the bar blue and written as an absolute
             run, so the rows' order shows; the others are deltas that paint only what moved.
             The top-left pixel is teal in every frame.
Colours.avi  8 x 4, three uncompressed 8-bit frames at 50 ms, each of one colour: red, green, blue.
Broken.avi   Sweep.avi cut off inside its stream header, as a damaged download would leave it.

Run it from this folder; the files are kept in the tree beside it.
"""
import struct

TEAL, RED, GREEN, BLUE = 0, 1, 2, 3
PALETTE = [(0, 128, 128), (255, 0, 0), (0, 255, 0), (0, 0, 255)]


def chunk(fourcc, data):
    pad = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, fourcc, parts):
    body = fourcc + b"".join(parts)
    return kind + struct.pack("<I", len(body)) + body


def bitmap_info(width, height, compression, image_size):
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, compression, image_size, 0, 0, 256, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + table + b"\0" * (4 * (256 - len(PALETTE)))


def clip(width, height, frames, micro_seconds, compression, chunk_id):
    largest = max(len(f) for f in frames)
    avih = struct.pack("<IIIIIIIIII16x", micro_seconds, largest * 10, 0, 0x10, len(frames), 0, 1, largest,
                       width, height)
    strh = b"vids" + b"\0\0\0\0" + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, 1_000_000 // micro_seconds, 0,
                                               len(frames), largest, 0xFFFFFFFF, 0, 0, 0, width, height)
    strf = bitmap_info(width, height, compression, largest)
    header = riff_list(b"LIST", b"hdrl", [chunk(b"avih", avih),
                                           riff_list(b"LIST", b"strl", [chunk(b"strh", strh), chunk(b"strf", strf)])])
    movi_parts, index, offset = [], [], 4
    for number, frame in enumerate(frames):
        flags = 0x10 if number == 0 or compression == 0 else 0
        index.append(struct.pack("<4sIII", chunk_id, flags, offset, len(frame)))
        part = chunk(chunk_id, frame)
        movi_parts.append(part)
        offset += len(part)
    movi = riff_list(b"LIST", b"movi", movi_parts)
    body = b"AVI " + header + movi + chunk(b"idx1", b"".join(index))
    return b"RIFF" + struct.pack("<I", len(body)) + body


def sweep_frames():
    width, height, bar = 20, 8, 4
    first = bytearray()
    for row in range(height):
        first += bytes([bar, TEAL])
        if row == height - 1:  # the top row, last in a bottom-up bitmap
            first += bytes([0, bar]) + bytes([BLUE] * bar)
        else:
            first += bytes([bar, RED])
        first += bytes([width - 2 * bar, TEAL, 0, 0])
    first += bytes([0, 1])
    frames = [bytes(first)]
    for step in range(1, 4):
        delta = bytearray()
        for row in range(height):
            delta += bytes([0, 2, step * bar, 0, bar, TEAL, bar, RED, 0, 0])
        delta += bytes([0, 1])
        frames.append(bytes(delta))
    return frames


def colour_frames():
    return [bytes([colour] * (8 * 4)) for colour in (RED, GREEN, BLUE)]


sweep = clip(20, 8, sweep_frames(), 100_000, 1, b"00dc")
with open("Sweep.avi", "wb") as out:
    out.write(sweep)
with open("Broken.avi", "wb") as out:
    out.write(sweep[:120])
with open("Colours.avi", "wb") as out:
    out.write(clip(8, 4, colour_frames(), 50_000, 0, b"00db"))
