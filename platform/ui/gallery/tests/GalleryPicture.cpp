/*
 * Compares two pictures pixel by pixel and words the result: an empty string for alike, otherwise
 * the sizes or the count of pixels that tell them apart.
 */
#include "GalleryPicture.h"

#include <cstdlib>

namespace gallery_test {
namespace {

bool pixel_differs(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
           std::abs(qBlue(a) - qBlue(b)) > tolerance || std::abs(qAlpha(a) - qAlpha(b)) > tolerance;
}

} // namespace

std::string unlikeness(const QImage &expected, const QImage &actual, const Likeness &likeness)
{
    if (expected.size() != actual.size())
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + " where " +
               std::to_string(expected.width()) + "x" + std::to_string(expected.height()) + " was expected";
    QImage a = expected.convertToFormat(QImage::Format_ARGB32);
    QImage b = actual.convertToFormat(QImage::Format_ARGB32);
    long differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += pixel_differs(a.pixel(x, y), b.pixel(x, y), likeness.channel_tolerance) ? 1 : 0;
    long pixels = static_cast<long>(a.width()) * a.height();
    // The cast drops the fraction of the limit: with the default share of 0.005, a 100x50 picture
    // has 5000 pixels and a limit of 25, so 25 differing pixels still pass and 26 do not.
    if (differing <= static_cast<long>(likeness.differing_share * static_cast<double>(pixels)))
        return {};
    return std::to_string(differing) + " of " + std::to_string(pixels) + " pixels differ";
}

} // namespace gallery_test
