#!/usr/bin/env bash
# Runs a command on a desktop of its own: a fresh Xvfb server with the openbox window manager,
# so windows get the title bars and buttons a user sees. DISPLAY names that server for the
# command; both are stopped afterwards and the command's exit status is the script's.
#
#   tools/desktop.sh [--no-window-manager] COMMAND [ARGS...]
#
# With --no-window-manager the server runs alone, as a bare X display does: nothing draws title
# bars or turns Alt+F4 into a close request.
#
# Exit status 77 (and one line on standard error) when Xvfb or openbox is missing or does not
# start: callers that are tests report that as skipped.
set -euo pipefail

window_manager=openbox
if [[ "${1:-}" == --no-window-manager ]]; then
  window_manager=""
  shift
fi
if (($# == 0)); then
  echo "usage: tools/desktop.sh [--no-window-manager] COMMAND [ARGS...]" >&2
  exit 2
fi
for tool in Xvfb $window_manager xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "desktop: $tool is not installed (scripts/install-deps.sh installs it)" >&2
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
stop() {
  if [[ -n "$wm_pid" ]]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop EXIT

# Xvfb picks a free display number itself and writes it to the descriptor it is given. A screen
# of 96 dots per inch, as a desktop's usually is, so point sizes become the usual pixel sizes.
exec {displayfd}>"$work/display"
# -noreset: without it the server resets each time its last client leaves (xprop's check below,
# a program's own look at the display), and a client that connects during the reset is refused.
Xvfb -displayfd "$displayfd" -screen 0 1600x1000x24 -dpi 96 -nolisten tcp -noreset \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {displayfd}>&-
for ((i = 0; i < 100; i++)); do
  [[ -s "$work/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
  echo "desktop: Xvfb did not start: $(tail -n 1 "$work/xvfb.log")" >&2
  exit 77
fi
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
# The number is written once the server listens; under load its first answers can still lag.
for ((i = 0; i < 100; i++)); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.1
done
if ! xprop -root >/dev/null 2>&1; then
  echo "desktop: Xvfb on $DISPLAY does not answer" >&2
  exit 77
fi

if [[ -n "$window_manager" ]]; then
  # openbox with the system's configuration and theme only (no user's settings), so every run
  # draws the same title bars.
  export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
  config=/etc/xdg/openbox/rc.xml
  wm_args=()
  [[ -r "$config" ]] && wm_args=(--config-file "$config")
  openbox "${wm_args[@]}" >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  # A window manager announces itself on the root window once it manages the screen.
  for ((i = 0; i < 100; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "desktop: openbox did not start: $(tail -n 1 "$work/openbox.log")" >&2
    exit 77
  fi
fi

set +e
"$@"
status=$?
set -e
exit "$status"
