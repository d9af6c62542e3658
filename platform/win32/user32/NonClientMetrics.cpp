#include "win32/user32/NonClientMetrics.h"

#include "win32/user32/SystemMetrics.h"

#include <cstring>
#include <mutex>

namespace win32::ui {
namespace {

// Eight points at 96 pixels an inch, the classic desktop's size for all of these faces.
constexpr LONG font_height = -11;

LOGFONTA font_of(const char *face, LONG weight)
{
    LOGFONTA font{};
    font.lfHeight = font_height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// The sizes agree with GetSystemMetrics; the message font is the face message boxes have
// always been laid out in.
NONCLIENTMETRICSA classic_metrics()
{
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    metrics.iBorderWidth = 1;
    metrics.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    metrics.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    metrics.iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
    metrics.iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
    metrics.lfCaptionFont = font_of("MS Sans Serif", FW_BOLD);
    metrics.iSmCaptionWidth = GetSystemMetrics(SM_CYSMCAPTION) - 2;
    metrics.iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION) - 2;
    metrics.lfSmCaptionFont = font_of("MS Sans Serif", FW_BOLD);
    metrics.iMenuWidth = GetSystemMetrics(SM_CYMENU) - 1;
    metrics.iMenuHeight = GetSystemMetrics(SM_CYMENU) - 1;
    metrics.lfMenuFont = font_of("MS Sans Serif", FW_NORMAL);
    metrics.lfStatusFont = font_of("MS Sans Serif", FW_NORMAL);
    metrics.lfMessageFont = font_of("MS Shell Dlg", FW_NORMAL);
    return metrics;
}

struct MetricsState {
    std::mutex lock;
    NONCLIENTMETRICSA metrics = classic_metrics();
};

// The Qt thread reads them while the program's thread may set them.
MetricsState &state()
{
    static MetricsState held;
    return held;
}

} // namespace

NONCLIENTMETRICSA non_client_metrics()
{
    std::lock_guard guard(state().lock);
    return state().metrics;
}

void set_non_client_metrics(const NONCLIENTMETRICSA &metrics)
{
    std::lock_guard guard(state().lock);
    state().metrics = metrics;
    state().metrics.cbSize = sizeof metrics;
}

} // namespace win32::ui
