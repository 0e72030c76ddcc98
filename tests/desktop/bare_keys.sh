#!/usr/bin/env bash
# The keyboard of the Qt front end on a bare X display (tools/desktop.sh --no-window-manager),
# where nothing turns Alt+F4 into a close request: F10 and the arrows through the menu bar,
# Alt+F4 closing the message box, a dialog and the main window, and an entry field edited with
# Ctrl+A, End, Backspace, Insert (overwriting) and typing. The requests are read from the trace
# and compared with those of the same keys through the script front end.
#
#   tests/desktop/bare_keys.sh QUORVEL
#
# Exit status 77 with the reason when no X server can start here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
if (($# != 1)); then
  echo "usage: bare_keys.sh QUORVEL" >&2
  exit 2
fi
if ! command -v xdotool >/dev/null; then
  echo "skipped: xdotool is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
exec "$top/tools/desktop.sh" --no-window-manager bash "$here/bare_keys_steps.sh" "$1"
