#!/usr/bin/env bash
# Runs the display test against a private X server: Xvfb at 1280x1024x24 with openbox as the
# window manager (full screen needs one), SDL's software renderer and dummy audio, so the picture
# on the screen is the same on every machine. Usage: run_display_test.sh TEST_PROGRAM [ARGUMENT...]
# (the arguments go to the test program, a --gtest_filter among them).
set -euo pipefail
program="$1"
shift
work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# wait_for PID COMMAND...: waits until the command succeeds while the process PID starts up;
# gives up when the process has ended, or has used no processor time for 30 s (a stall, however
# slow the machine: never after a fixed total).
wait_for() {
  local pid="$1" last="" now="" still=0
  shift
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || return 1
    now="$(cut -d' ' -f1 "/proc/$pid/schedstat" 2>/dev/null || true)"
    if [ "$now" != "$last" ]; then
      last="$now"
      still=0
    else
      still=$((still + 1))
      [ "$still" -lt 300 ] || return 1
    fi
    sleep 0.1
  done
}
displayed() { [ -s "$work/display" ]; }

# Xvfb picks a free display number itself and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! wait_for "$xvfb_pid" displayed; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# The test begins once openbox manages the screen (it names its check window on the root then):
# a window shown before would be taken over by openbox as it starts, not as a new window, and
# keep neither the focus nor its picture.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
if ! wait_for "$wm_pid" wm_ready; then
  echo "openbox did not start (or xprop is missing):" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
# The system libraries SDL loads (D-Bus, the GL loader) keep blocks for the life of the process
# and are built without frame pointers, so their reports cannot be told apart from ours; leak
# checking of our own code is the unit tests' part.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$program" "$@"
