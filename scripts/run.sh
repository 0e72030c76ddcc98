#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvel on its simulated ports. Without a display
# it runs the tour script headless and prints its transcript.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
# A user's build: warnings are shown, not errors.
"$top/scripts/build.sh" "$top/build" -DQV_WERROR=OFF
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$top/build/bin/quorvel" "$@"
fi
echo "No display: running the tour script headless (examples/tour.script)." >&2
exec "$top/build/bin/quorvel" --script "$top/examples/tour.script" "$@"
