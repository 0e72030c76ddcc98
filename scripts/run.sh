#!/usr/bin/env bash
# Installs what the program needs, builds the program alone (no tests), and starts Quorvel on its
# simulated ports. Without a display it runs the tour script headless and prints its transcript.
# Everything of the set-up (installing, configuring, building) goes to standard error, so
# standard output is the program's alone: `scripts/run.sh > tour.txt` is the tour's transcript.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
{
  "$top/scripts/install-deps.sh" --program
  # A user's build: warnings are shown, not errors.
  "$top/scripts/build.sh" "$top/build" -DQV_WERROR=OFF -DQV_BUILD_TESTS=OFF
} >&2
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$top/build/bin/quorvel" "$@"
fi
echo "No display: running the tour script headless (examples/tour.script)." >&2
exec "$top/build/bin/quorvel" --script "$top/examples/tour.script" "$@"
