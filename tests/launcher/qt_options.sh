#!/usr/bin/env bash
# Qt's own options reach Qt when the window opens: on an X server of its own (tools/desktop.sh),
# quorvel started without DISPLAY but with -platform xcb -display naming the server, and -name,
# opens its main window there under the instance name given; a -platform naming no installed
# plugin is what the window's display check answers.
#
#   qt_options.sh QUORVEL
#
# Exit status 77 with the reason when no X server can start here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
quorvel=$(realpath "$1")
if ! command -v xdotool >/dev/null; then
  echo "skipped: xdotool is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
if [[ ${QV_QT_OPTIONS_ON_DESKTOP:-} != 1 ]]; then
  QV_QT_OPTIONS_ON_DESKTOP=1 exec "$top/tools/desktop.sh" --no-window-manager bash "$0" "$@"
fi

status=0
complain() {
  echo "qt_options: $*" >&2
  status=1
}

out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$quorvel" -platform qv-no-such-plugin \
  2>&1) && complain "a -platform naming no plugin exited with 0"
[[ $out == 'quorvel: no display: the Qt platform plugin "qv-no-such-plugin" is not installed'* ]] ||
  complain "-platform did not reach the window's display check: $out"

# LSAN_OPTIONS as the desktop tests have it: leaks of the libraries behind Qt's X11 platform in
# a sanitized build are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$top/tests/desktop/lsan.supp"
display=$DISPLAY
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$quorvel" -platform xcb -display "$display" \
  -name qv-qt-options -style fusion 2>/dev/null &
pid=$!
found=""
for _ in $(seq 200); do
  found=$(xdotool search --classname '^qv-qt-options$' 2>/dev/null | head -n 1 || true)
  [[ -z $found ]] || break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n $found ]] || complain "no window of instance qv-qt-options opened on $display within 20 s"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
exit "$status"
