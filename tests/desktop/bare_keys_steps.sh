#!/usr/bin/env bash
# The steps of bare_keys.sh, run with DISPLAY naming an X server without a window manager.
set -euo pipefail
label="bare keys"
focus_by=steps
key_delay=80
# shellcheck source=steps_common.sh
source "$(dirname "$0")/steps_common.sh"

# In a sanitized build, leaks of the system libraries behind Qt's X11 platform are not ours.
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"
export LSAN_OPTIONS
QT_QPA_PLATFORM=xcb "$quorvel" --trace 2>"$work/trace" &
pid=$!
main_title="IOCTL Commands for Serial Device Control"
window "$main_title" >/dev/null

# F10, then Left round to the last menu-bar item, Device Control Block; Down opens it at
# Read/Write Timeout. No port is open yet: the program's message box, closed with Alt+F4.
keys F10 Left Down Return
box=$(window " ")
keys alt+F4
gone "$box" "Alt+F4 on the message box"

# F10 and Enter choose the first item, Port Selection: Tab to COM1, Space marks it, Enter OKs.
window "$main_title" >/dev/null
keys F10 Return
dialog=$(window "Comm Selection")
keys Tab space Return
gone "$dialog" "OK in Comm Selection"

# The timeouts again: the write timeout's 6000 selected (Ctrl+A) and replaced by 100; in the
# read timeout, End, Backspace and 1 make 6001, then Insert, Home and 7 overwrite its 6: 7001.
window "$main_title" >/dev/null
keys F10 Left Down Return
dialog=$(window "DCB - Rd/Wr Timeout 53h/73h")
keys ctrl+a 1 0 0 Tab End BackSpace 1 Insert Home 7 Return
gone "$dialog" "Enter in the timeouts"

# Once more, closed with Alt+F4 as with Esc: nothing is sent.
window "$main_title" >/dev/null
keys F10 Left Down Return
dialog=$(window "DCB - Rd/Wr Timeout 53h/73h")
keys alt+F4
gone "$dialog" "Alt+F4 on the timeouts"

# Alt+F4 on the main window ends the program with 0.
window "$main_title" >/dev/null
keys alt+F4
ends_with_success "Alt+F4 on its main window"

# The same keys through the script front end (which answers the message box at once).
cat >"$work/script" <<'SCRIPT'
menu 1070
menu 1071
menu 1000
key Tab
key Space
key Enter
menu 1070
menu 1071
key Ctrl+A
key 1
key 0
key 0
key Tab
key End
key Backspace
key 1
key Insert
key Home
key 7
key Enter
menu 1070
menu 1071
key Alt+F4
key Alt+F4
SCRIPT
same_requests_as_script "the bare display"
# The timeouts sent: write 100 (64 00), read 7001 (59 1b).
grep -q '^ioctl COM1 53h parm=6400591b' "$work/qt-requests" ||
  fail "the timeouts 100 and 7001 were not sent"
echo "bare keys: menu bar, Alt+F4 and editing as the script front end has them"
