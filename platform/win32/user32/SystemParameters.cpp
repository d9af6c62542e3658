// SystemParametersInfoA for the non-client metrics. Both forms of the record are taken: the
// 344-byte one with the padded border and the older one of 340 bytes without it. Nothing is
// written to a user profile, so SPIF_UPDATEINIFILE changes nothing, and no window here
// follows WM_SETTINGCHANGE, so none is sent for SPIF_SENDCHANGE.
#include "win32/user32/NonClientMetrics.h"

#include <cstring>

namespace {

constexpr UINT short_form_size = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);

bool known_form(UINT size)
{
    return size == sizeof(NONCLIENTMETRICSA) || size == short_form_size;
}

BOOL get_metrics(UINT size, NONCLIENTMETRICSA *out)
{
    if (!out || !known_form(out->cbSize) || (size != 0 && size != out->cbSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    NONCLIENTMETRICSA metrics = win32::ui::non_client_metrics();
    UINT wanted = out->cbSize;
    std::memcpy(out, &metrics, wanted);
    out->cbSize = wanted;
    return TRUE;
}

BOOL set_metrics(UINT size, const NONCLIENTMETRICSA *in)
{
    if (!in || !known_form(in->cbSize) || (size != 0 && size != in->cbSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The short form leaves the padded border as it is.
    NONCLIENTMETRICSA metrics = win32::ui::non_client_metrics();
    std::memcpy(&metrics, in, in->cbSize);
    win32::ui::set_non_client_metrics(metrics);
    return TRUE;
}

} // namespace

BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT)
{
    switch (uiAction) {
    case SPI_GETNONCLIENTMETRICS: return get_metrics(uiParam, static_cast<NONCLIENTMETRICSA *>(pvParam));
    case SPI_SETNONCLIENTMETRICS: return set_metrics(uiParam, static_cast<const NONCLIENTMETRICSA *>(pvParam));
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}
