#!/usr/bin/env bash
# Korvana.exe as a person meets it: a real X server (Xvfb) with a notification area (trayer),
# the program installed on a machine and started through Qt's xcb plugin, its first password
# typed with xdotool, the main window and the tray icon checked through `machine ui`, and the
# screen kept as pictures.
#   tools/ui-e2e/korvana.sh BUILD_DIR
# Exit status 0 when every check held, 1 when one did not, 77 (skipped) when Xvfb is missing.
set -euo pipefail

build=${1:?usage: korvana.sh BUILD_DIR}
program="$build/app/Korvana"
machine="$build/tools/machine/machine"
install_keys="$build/app/tests/korvana_install_keys"

if ! command -v Xvfb >/dev/null; then
  echo "korvana-e2e: skipped: Xvfb is not installed (apt-get install xvfb)"
  exit 77
fi
for tool in xdotool import identify; do
  command -v "$tool" >/dev/null || { echo "korvana-e2e: FAILED: $tool is missing"; exit 1; }
done

work=$(mktemp -d /tmp/korvana-e2e-XXXXXX)
shots="${KORVANA_UI_E2E_SHOTS:-$work}"
mkdir -p "$shots"
xvfb_pid=""
tray_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  "$machine" --machine "$work/machine" shutdown >/dev/null 2>&1 || true
  [ -n "$tray_pid" ] && kill "$tray_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  [ "$shots" = "$work" ] || rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "korvana-e2e: ok: $what"
  else
    echo "korvana-e2e: FAILED: $what"
    failures=$((failures + 1))
  fi
}

display=""
for n in $(seq 190 289); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    display=$n
    break
  fi
done
[ -n "$display" ] || { echo "korvana-e2e: FAILED: no free X display between :190 and :289"; exit 1; }

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
for _ in $(seq 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "korvana-e2e: FAILED: Xvfb did not start"; exit 1; }
  sleep 0.05
done
if command -v trayer >/dev/null; then
  trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 &
  tray_pid=$!
fi

"$machine" create "$work/machine" >/dev/null
"$machine" --machine "$work/machine" boot >/dev/null
folder="$work/machine/C/Program Files/Korvana"
mkdir -p "$folder"
cp "$program" "$folder/Korvana.exe"
cp "$build/driver/Korvdrv.sys" "$folder/Korvdrv.sys"
"$install_keys" "$work/machine" 'Software\Korvana' 'Software\Microsoft\Windows\CurrentVersion\Run'
ui() { "$machine" --machine "$work/machine" ui "$@"; }

"$machine" --machine "$work/machine" run 'C:\Program Files\Korvana\Korvana.exe' >"$work/korvana.out" 2>&1 &
program_pid=$!
xdotool search --sync --onlyvisible --name '^Korvana Password$' >/dev/null
sleep 0.5
import -window root "$shots/korvana-password.png"
# Without a window manager the pointer gives the keyboard focus: each field is clicked at its
# place, as `ui controls` gives it ("at X,Y WxH"), then typed into.
prompt=$(ui windows | awk '/title "Korvana Password" visible/ {print $1; exit}')
type_into() {
  local x y
  read -r x y < <(ui controls "$prompt" | awk -v id="$1" '$1 == id {
    split($(NF-1), at, ","); split($NF, size, "x");
    printf "%d %d\n", at[1] + size[1] / 2, at[2] + size[2] / 2 }')
  xdotool mousemove --sync "$x" "$y" click 1
  sleep 0.2
  [ -z "$2" ] || xdotool type --delay 20 "$2"
}
type_into 1042 secret12
type_into 1043 secret12
type_into 1044 "my hint"
type_into 1 ""

main=""
for _ in $(seq 100); do
  main=$(ui windows | awk '/class KorvanaMainFrame title "Korvana" visible/ {print $1}')
  [ -n "$main" ] && break
  sleep 0.1
done
check "the main window is shown after the first password" test -n "$main"
sleep 1
import -window root "$shots/korvana-main.png"
check "the screen was kept as a picture" test "$(identify -format '%wx%h' "$shots/korvana-main.png")" = 1024x768
geometry=$(xdotool search --onlyvisible --name '^Korvana$' getwindowgeometry 2>/dev/null | tr '\n' ' ')
# X shows the client area: the frame at 10, 20, 840 x 550 holds it at 14, 43, 832 x 523.
check "the main window lies at 10, 20, 840 x 550 (${geometry})" grep -q 'Position: 14,43 .*Geometry: 832x523' <<<"$geometry"
check "the tray shows the program's icon with its tip" grep -q 'id 146 .*tip "Korvana Running"' <<<"$(ui tray)"
if [ -n "$main" ]; then
  ui snapshot "$main" "$shots/korvana-main-window.png" >/dev/null
  check "the main window's own picture is 840 wide less its frame" \
    test "$(identify -format '%w' "$shots/korvana-main-window.png")" -le 840
fi
check "the first run wrote the option defaults" \
  grep -q '"AutoUnount1"=dword:00000001' <<<"$("$machine" --machine "$work/machine" reg export HKCU)"

if [ "$failures" -eq 0 ]; then
  echo "korvana-e2e: passed (screenshots in $shots)"
  exit 0
fi
echo "korvana-e2e: $failures checks failed (screenshots in $shots)"
exit 1
