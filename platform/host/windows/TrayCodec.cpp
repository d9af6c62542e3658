// The notification area's records on the wire: an icon with its tip, a list of icons, a click.
#include "host/windows/WindowCalls.h"

namespace host {

using wire::DecodeError;
using wire::Fault;

void put(wire::Writer &out, const TrayIcon &icon)
{
    // The values follow TrayIconRecord's order, where the icon handle comes before the id, unlike
    // TrayIcon's own order. The tip's byte count goes last, because the reader needs it to take
    // the text behind the record.
    out.put(windows::TrayIconRecord{icon.window, icon.icon, icon.id, icon.process, icon.callback_message, icon.version,
                                    icon.fields, wire::byte_size(icon.tip)});
    out.put_text(icon.tip);
}

Fault take(wire::Reader &in, TrayIcon &icon)
{
    windows::TrayIconRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // Window 0 names no icon, and only the four TrayField bits pass, together 0x107: a record with
    // fields 0x8 is refused, one with fields 0 is accepted.
    if (record.window == 0 || (record.fields & ~(tray_message | tray_icon | tray_tip | tray_version)))
        return DecodeError::bad_field;
    icon.window = record.window;
    icon.icon = record.icon;
    icon.id = record.id;
    icon.process = record.process;
    icon.callback_message = record.callback_message;
    icon.version = record.version;
    icon.fields = record.fields;
    if (!in.take_text(icon.tip, record.tip_bytes, windows::max_tip_bytes))
        return in.text_fault();
    return {};
}

void put(wire::Writer &out, const TrayList &icons)
{
    out.put(wire::CountRecord{static_cast<std::uint32_t>(icons.size())});
    for (const TrayIcon &icon : icons)
        put(out, icon);
}

Fault take(wire::Reader &in, TrayList &icons)
{
    wire::CountRecord count{};
    if (!in.take(count))
        return DecodeError::truncated;
    // Checked before the list is sized, so a count alone cannot ask for a huge allocation: 4096
    // passes, 4097 is refused.
    if (count.count > windows::max_listed_tray_icons)
        return DecodeError::bad_field;
    icons.assign(count.count, {});
    for (TrayIcon &icon : icons)
        if (Fault fault = take(in, icon))
            return fault;
    return {};
}

} // namespace host

namespace host::windows {

void put(wire::Writer &out, const TrayClickRecord &click)
{
    out.put(click);
}

Fault take(wire::Reader &in, TrayClickRecord &click)
{
    if (!in.take(click))
        return DecodeError::truncated;
    // The actions are checked as the range 1 to 3, so 0 and 4 are refused; an action added after
    // right_click needs this upper bound moved.
    bool known = click.action >= static_cast<std::uint32_t>(TrayAction::click) &&
                 click.action <= static_cast<std::uint32_t>(TrayAction::right_click);
    return known && click.window != 0 ? Fault{} : Fault{DecodeError::bad_field};
}

} // namespace host::windows
