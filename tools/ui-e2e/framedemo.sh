#!/usr/bin/env bash
# The frame demonstration as a person meets it: a real X server (Xvfb) with a notification area
# (trayer), the program on a machine through Qt's xcb plugin, the pointer and keyboard of
# xdotool, screenshots of the whole screen, and the model's state read back through `machine ui`.
#   tools/ui-e2e/framedemo.sh BUILD_DIR
# Exit status 0 when every check held, 1 when one did not, 77 (skipped) when Xvfb is missing.
set -euo pipefail

build=${1:?usage: framedemo.sh BUILD_DIR}
demo="$build/platform/ui/framedemo/framedemo"
machine="$build/tools/machine/machine"

if ! command -v Xvfb >/dev/null; then
  echo "framedemo-e2e: skipped: Xvfb is not installed (apt-get install xvfb)"
  exit 77
fi
for tool in xdotool import trayer; do
  command -v "$tool" >/dev/null || { echo "framedemo-e2e: FAILED: $tool is missing"; exit 1; }
done

work=$(mktemp -d /tmp/korvana-framedemo-e2e-XXXXXX)
shots="${KORVANA_UI_E2E_SHOTS:-$work}"
mkdir -p "$shots"
xvfb_pid=""
trayer_pid=""
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
  "$machine" --machine "$work/machine" shutdown >/dev/null 2>&1 || true
  [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  [ "$shots" = "$work" ] || rm -rf "$work/machine"
  [ "$shots" != "$work" ] || rm -rf "$work"
}
trap cleanup EXIT

e2e_name=framedemo-e2e
# shellcheck source=x-session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x-session.sh"

start_xvfb
# The notification area along the screen's bottom right, where Qt's tray icon goes.
trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 28 \
  --SetDockType true --transparent false >"$work/trayer.log" 2>&1 &
trayer_pid=$!
sleep 0.5

"$machine" create "$work/machine" >/dev/null
"$machine" --machine "$work/machine" boot >/dev/null
mkdir -p "$work/machine/C/Program Files/Frame Demo"
cp "$demo" "$work/machine/C/Program Files/Frame Demo/FrameDemo.exe"
ui() { "$machine" --machine "$work/machine" ui "$@"; }

mkfifo "$work/said"
"$machine" --machine "$work/machine" run 'C:\Program Files\Frame Demo\FrameDemo.exe' >"$work/said" 2>"$work/demo.err" &
demo_pid=$!
exec 3<"$work/said"
read -r -t 20 ready handle <&3 || { echo "framedemo-e2e: FAILED: the demo did not start"; cat "$work/demo.err"; exit 1; }
[ "$ready" = ready ] || { echo "framedemo-e2e: FAILED: the demo said '$ready $handle'"; exit 1; }
xdotool search --sync --onlyvisible --name '^Frame Demo$' >/dev/null
sleep 0.5
import -window root "$shots/framedemo-started.png"

# Where a control lies on the screen, from the place `ui controls` gives it: "at X,Y WxH".
place_of() {
  ui controls "$handle" | awk -v class="$1" '$2 == class {
    split($(NF-1), at, ","); split($NF, size, "x");
    printf "%d %d %d %d\n", at[1], at[2], size[1], size[2]; exit }'
}
status_line() {
  ui controls "$handle" | awk '$2 == "msctls_statusbar32"'
}
window_up() {
  xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}
wait_for_window() {
  for _ in $(seq 100); do
    window_up "$1" && return 0
    sleep 0.1
  done
  return 1
}
wait_gone() {
  for _ in $(seq 100); do
    window_up "$1" || return 0
    sleep 0.1
  done
  return 1
}

check "the station lists the demo's tray icon with its tip" grep -q 'Frame Demo' <(ui tray)

# Keys go to the window named: without a window manager nobody else gives it the focus.
key_to() {
  local window
  window=$(xdotool search --onlyvisible --name "$1" | head -n 1)
  [ -n "$window" ] || return 1
  xdotool windowfocus --sync "$window" key "$2"
}

# The pointer over the toolbar's wizard button (after two 23-pixel buttons and an 8-pixel
# separator) shows its prompt; a click opens the wizard.
button_width=23
separator_width=8
read -r tx ty tw th < <(place_of ToolbarWindow32)
xdotool mousemove --sync $((tx + 2 * button_width + separator_width + button_width / 2)) $((ty + th / 2))
sleep 0.3
check "the pointer over the wizard's button shows its prompt" grep -q 'Walk through the four-page wizard' <(status_line)
xdotool click 1
check "a click on the toolbar's wizard button opens the wizard" wait_for_window '^Frame Demo Wizard$'
import -window root "$shots/framedemo-wizard.png"
key_to '^Frame Demo Wizard$' Escape
check "Esc cancels the wizard" wait_gone '^Frame Demo Wizard$'

# The tray icon's menu, opened by a right-click through the station, picks the wizard by its key.
ui tray rclick 1 "$handle" >/dev/null
sleep 0.5
import -window root "$shots/framedemo-tray-menu.png"
xdotool key w
check "the tray icon's menu opens the wizard" wait_for_window '^Frame Demo Wizard$'
key_to '^Frame Demo Wizard$' Escape
wait_gone '^Frame Demo Wizard$' || true

# The open-file dialog and the folder browser from the File menu.
ui menu "$handle" '&File/&Open...' >/dev/null &
menu_pid=$!
check "File Open shows the open-file dialog" wait_for_window '^Open$'
import -window root "$shots/framedemo-open.png"
key_to '^Open$' Escape
check "Esc cancels the open-file dialog" wait_gone '^Open$'
wait "$menu_pid" || true
ui menu "$handle" '&File/&Browse for Folder...' >/dev/null &
menu_pid=$!
check "File Browse shows the folder browser" wait_for_window '^Browse for Folder$'
import -window root "$shots/framedemo-browse.png"
key_to '^Browse for Folder$' Escape
check "Esc cancels the folder browser" wait_gone '^Browse for Folder$'
wait "$menu_pid" || true

ui menu "$handle" '&File/E&xit' >/dev/null || true
ended=""
read -r -t 20 ended code <&3 || true
check "File Exit ends the demo" test "$ended" = ended
wait "$demo_pid" || true
demo_pid=""

if [ "$failures" -eq 0 ]; then
  echo "framedemo-e2e: passed (screenshots in $shots)"
  exit 0
fi
echo "framedemo-e2e: $failures checks failed (screenshots in $shots)"
exit 1
