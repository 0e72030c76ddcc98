#!/usr/bin/env bash
# The steps of journey.sh, run with DISPLAY naming a desktop with a window manager.
set -euo pipefail
label="journey"
focus_by=window-manager
key_delay=60
# shellcheck source=steps_common.sh
source "$(dirname "$0")/steps_common.sh"

# A click at x y of the window $1 (its client area's coordinates).
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# What the window $1 asks of the window manager: a fixed size, and Motif hints that give it a
# title bar with the close button but neither minimise nor maximise (in its functions: all 1,
# minimise 8, maximise 16, close 32; in its decorations: all 1, minimise 32, maximise 64).
close_button_only() {
  local hints flags functions decorations rest normal least most
  hints=$(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/^_MOTIF_WM_HINTS.*= //p')
  IFS=', ' read -r flags functions decorations rest <<<"$hints"
  [[ -n "$decorations" ]] || fail "$2 sets no Motif hints"
  ((flags & 3)) || fail "$2: Motif hints without functions or decorations ($hints)"
  ((!(functions & 1) && !(functions & 24) && (functions & 32))) ||
    fail "$2 asks for other functions than close ($hints)"
  ((!(decorations & 1) && !(decorations & 96))) ||
    fail "$2 asks for minimise or maximise buttons ($hints)"
  normal=$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null)
  least=$(sed -n 's/.*minimum size: //p' <<<"$normal")
  most=$(sed -n 's/.*maximum size: //p' <<<"$normal")
  [[ -n "$least" && "$least" == "$most" ]] || fail "$2 has no fixed size: $normal"
}

shown() {
  xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l
}

# A click on the menu bar item at x y of the window $1 that opens a submenu: returns once the
# submenu is on screen (one more window of the program shown); at most 10 s.
open_menu() {
  local before i
  before=$(shown)
  click "$@"
  for ((i = 0; i < 100; i++)); do
    (($(shown) > before)) && return 0
    sleep 0.1
  done
  fail "no submenu opened after 10 s"
}

# In a sanitized build, leaks of the system libraries behind Qt's X11 platform are not ours.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"
export LSAN_OPTIONS
QT_QPA_PLATFORM=xcb "$quorvel" --trace 2>"$work/trace" &
pid=$!

main=$(window "IOCTL Commands for Serial Device Control")
eval "$(xdotool getwindowgeometry --shell "$main")" # WIDTH, HEIGHT
# The menu bar runs along the top; its first item is Port Selection, its last Device Control
# Block, which ends at the window's right edge.
menu_first=(40 10)
menu_last=($((WIDTH - 60)) 10)

# Before a port is open, a device dialog shows the program's message box without a title: its
# title bar shows a blank title, not the executable's name. Enter presses its OK.
open_menu "$main" "${menu_last[@]}"
keys Down Return
box=$(window " ")
close_button_only "$box" "the message box"
keys Return
gone "$box"

# Port selection: the focus starts on OK; Tab to COM1, Space marks it, Enter presses OK.
click "$main" "${menu_first[@]}"
dialog=$(window "Comm Selection")
close_button_only "$dialog" "Comm Selection"
keys Tab space Return
gone "$dialog"

# Device Control Block, Read/Write Timeout. The focus starts in the write timeout: 6000
# becomes 5000 (Home, Delete, 5); Tab to the read timeout selects its 6000, which 250 replaces.
open_menu "$main" "${menu_last[@]}"
keys Down Return
dialog=$(window "DCB - Rd/Wr Timeout 53h/73h")
keys Home Delete 5 Tab 2 5 0 Return
gone "$dialog"

# Device Control Block, FLAGS3: Tab from OK into the write timeout group lands on its checked
# "Disable write infinite timeout"; Up moves to "Enable write infinite timeout" and marks it.
open_menu "$main" "${menu_last[@]}"
keys Down Down Down Down Return
dialog=$(window "DCB - Flags3 53h/73h")
keys Tab Up Return
gone "$dialog"

# Closing the main window ends the program with 0.
keys alt+F4
ends_with_success "its main window was closed"

# The same journey through the script front end.
cat >"$work/script" <<'SCRIPT'
menu 1070
menu 1071
menu 1000
key Tab
key Space
key Enter
menu 1070
menu 1071
key Home
key Delete
key 5
key Tab
key 2
key 5
key 0
key Enter
menu 1070
menu 1074
key Tab
key Up
key Enter
close
SCRIPT
same_requests_as_script "the desktop journey"

# And what they must be: COM1 opened; the DCB read (6000 and 6000, fbTimeout d2) and sent back
# with the write timeout 5000 (88 13) and the read timeout 250 (fa 00); read again, and sent
# with the write-infinite bit set in fbTimeout (d2 -> d3). Each request is issued twice.
dcb_rest=0140d20000111300
cat >"$work/expected" <<EXPECTED
open COM1 rc=0
ioctl COM1 73h parm=- data=70177017$dcb_rest rc=0
ioctl COM1 73h parm=- data=70177017$dcb_rest rc=0
ioctl COM1 53h parm=8813fa00$dcb_rest data=- rc=0
ioctl COM1 53h parm=8813fa00$dcb_rest data=- rc=0
ioctl COM1 73h parm=- data=8813fa00$dcb_rest rc=0
ioctl COM1 73h parm=- data=8813fa00$dcb_rest rc=0
ioctl COM1 53h parm=8813fa000140d30000111300 data=- rc=0
ioctl COM1 53h parm=8813fa000140d30000111300 data=- rc=0
EXPECTED
if ! diff -u "$work/expected" "$work/qt-requests" >"$work/diff"; then
  cat "$work/diff" >&2
  fail "the desktop journey's requests are not the expected ones"
fi
echo "desktop journey: $(wc -l <"$work/qt-requests") requests as the script front end makes them"
