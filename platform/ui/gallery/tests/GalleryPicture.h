// Pictures compared as a person would: the same size, and alike but for a small share of pixels
// that differ by more than a little in some channel (anti-aliasing, a font's hinting).
#pragma once

#include <QImage>

#include <string>

namespace gallery_test {

struct Likeness {
    // A pixel differs when one of its channels differs by more than this.
    int channel_tolerance = 24;
    // The share of differing pixels two alike pictures may have.
    double differing_share = 0.005;
};

// Empty when alike, else what differs.
std::string unlikeness(const QImage &expected, const QImage &actual, const Likeness &likeness = {});

} // namespace gallery_test
