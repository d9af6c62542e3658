# What the end-to-end runs share, sourced by each: checks counted under a name, a free X display,
# and an Xvfb on it that the run's programs reach through Qt's xcb plugin.
#   e2e_name=NAME; work=DIR; source x-session.sh

failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "$e2e_name: ok: $what"
  else
    echo "$e2e_name: FAILED: $what"
    failures=$((failures + 1))
  fi
}

# A display nobody holds: neither its lock file nor its socket is there; $KORVANA_UI_E2E_DISPLAY
# when it names one.
free_display() {
  if [ -n "${KORVANA_UI_E2E_DISPLAY:-}" ]; then
    echo "$KORVANA_UI_E2E_DISPLAY"
    return 0
  fi
  local n
  for n in $(seq 90 189); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      echo "$n"
      return 0
    fi
  done
  return 1
}

# Starts Xvfb on a free display (its pid in xvfb_pid) and points Qt and xdotool at it; exits
# the run when it cannot.
start_xvfb() {
  local display
  display=$(free_display) || { echo "$e2e_name: FAILED: no free X display between :90 and :189"; exit 1; }
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "$e2e_name: FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    sleep 0.05
  done
}
