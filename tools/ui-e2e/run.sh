#!/usr/bin/env bash
# The gallery as a person meets it: a real X server (Xvfb), the program on a machine through Qt's
# xcb plugin, the pointer and keyboard of xdotool, screenshots of the whole screen, and the
# model's state read back through `machine ui`.
#   tools/ui-e2e/run.sh BUILD_DIR
# Exit status 0 when every check held, 1 when one did not, 77 (skipped) when Xvfb is missing.
set -euo pipefail

build=${1:?usage: run.sh BUILD_DIR}
gallery="$build/platform/ui/gallery/gallery"
machine="$build/tools/machine/machine"

if ! command -v Xvfb >/dev/null; then
  echo "ui-e2e: skipped: Xvfb is not installed (apt-get install xvfb)"
  exit 77
fi
for tool in xdotool import; do
  command -v "$tool" >/dev/null || { echo "ui-e2e: FAILED: $tool is missing"; exit 1; }
done

work=$(mktemp -d /tmp/korvana-ui-e2e-XXXXXX)
shots="${KORVANA_UI_E2E_SHOTS:-$work}"
mkdir -p "$shots"
xvfb_pid=""
gallery_pid=""
cleanup() {
  [ -n "$gallery_pid" ] && kill "$gallery_pid" 2>/dev/null || true
  "$machine" --machine "$work/machine" shutdown >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  [ "$shots" = "$work" ] || rm -rf "$work/machine"
  [ "$shots" != "$work" ] || rm -rf "$work"
}
trap cleanup EXIT

e2e_name=ui-e2e
# shellcheck source=x-session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x-session.sh"

start_xvfb

"$machine" create "$work/machine" >/dev/null
"$machine" --machine "$work/machine" boot >/dev/null
mkdir -p "$work/machine/C/Program Files/Gallery"
cp "$gallery" "$work/machine/C/Program Files/Gallery/Gallery.exe"
ui() { "$machine" --machine "$work/machine" ui "$@"; }

mkfifo "$work/said"
"$machine" --machine "$work/machine" run 'C:\Program Files\Gallery\Gallery.exe' >"$work/said" 2>"$work/gallery.err" &
gallery_pid=$!
exec 3<"$work/said"
read -r -t 20 ready handle <&3 || { echo "ui-e2e: FAILED: the gallery did not start"; cat "$work/gallery.err"; exit 1; }
[ "$ready" = ready ] || { echo "ui-e2e: FAILED: the gallery said '$ready $handle'"; exit 1; }
xdotool search --sync --onlyvisible --name '^Control Gallery$' >/dev/null

# The centre of a control on the screen, from the place `ui controls` gives it: "at X,Y WxH".
# With no window manager the window lies where the program placed it.
centre_of() {
  ui controls "$handle" | awk -v id="$1" '$1 == id {
    split($(NF-1), at, ","); split($NF, size, "x");
    printf "%d %d\n", at[1] + size[1] / 2, at[2] + size[2] / 2 }'
}
line_of() {
  ui controls "$handle" | awk -v id="$1" '$1 == id' | sed 's/ at [0-9-]*,[0-9-]* [0-9]*x[0-9]*$//'
}
click_control() {
  local x y
  read -r x y < <(centre_of "$1")
  xdotool mousemove --sync "$x" "$y" click 1
  sleep 0.3
}

import -window root "$shots/gallery-started.png"
click_control 1001
check "a click on the check box at its place checks it" \
  test "$(line_of 1001)" = '1001 Button "&Check me" focused checked'
click_control 1012
xdotool type --delay 20 "typed on X"
sleep 0.3
check "text typed on the keyboard is in the name edit" test "$(line_of 1012)" = '1012 Edit "typed on X" focused'
import -window root "$shots/gallery-driven.png"
check "the screenshot is a picture of the screen" \
  test "$(identify -format '%wx%h' "$shots/gallery-driven.png")" = 1024x768
xdotool key Return
ended=""
read -r -t 20 ended <&3 || true
check "Enter ends the gallery with OK" test "$ended" = "ended ok"
report=$(timeout 20 cat <&3 || true)
check "the gallery's report holds what was typed" grep -q '^1012 Edit "typed on X" focused at ' <<<"$report"
check "the gallery's report holds what was checked" grep -q '^1001 Button "&Check me" checked at ' <<<"$report"
wait "$gallery_pid" || true
gallery_pid=""

if [ "$failures" -eq 0 ]; then
  echo "ui-e2e: passed (screenshots in $shots)"
  exit 0
fi
echo "ui-e2e: $failures checks failed (screenshots in $shots)"
exit 1
