#!/usr/bin/env bash
# A person's journey through the Qt front end on a desktop of its own (tools/desktop.sh: Xvfb
# with openbox), played with xdotool: the message box of a device dialog while no port is open
# (a blank title), open COM1 in Comm Selection, edit both timeouts of the DCB timeouts dialog
# with Home, Delete, Shift+End and typing, Tab and Space into a radio group of the DCB Flags3
# dialog, OK each time, close the main window with Alt+F4. The message box and Comm Selection
# must ask the window manager for a fixed size and the close button only. The requests are then read from the
# trace (quorvel --trace writes it on standard error) and compared with those of the same
# journey through the script front end.
#
#   tests/desktop/journey.sh QUORVEL
#
# Exit status 77 with the reason when no desktop can run here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
if (($# != 1)); then
  echo "usage: journey.sh QUORVEL" >&2
  exit 2
fi
if ! command -v xdotool >/dev/null; then
  echo "skipped: xdotool is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
exec "$top/tools/desktop.sh" bash "$here/journey_steps.sh" "$1"
