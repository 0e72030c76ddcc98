# shellcheck shell=sh disable=SC3045
# (Sourced by the guest's checks under busybox sh, whose read takes -t.)
# Drives Quorvel live through its script front end (--script -), for checks that must look at a
# witness between two requests. Sourced by the checks:
#
#   live_start DEVICE     Quorvel with COM1 = tty:DEVICE, --trace, its transcript in $LIVE_LOG
#   live ACTION...        carries out the actions; returns once the last one's effects are done
#   live_stop             closes the main window and waits for the end
#
# An action is read only when the program is ready for the next, so the echo of a further
# action means that the effects of the ones before it are over: `live` sends a submenu carrier
# (menu 1050, which only opens its submenu) after the actions and waits for its echo (the last
# one, where the actions open that submenu too).
live_dir=/tmp/live.$$
LIVE_LOG=$live_dir/transcript
live_sync="menu 1050"
live_limit=60 # seconds to wait for one answer under software emulation

live_start() {
  rm -rf "$live_dir"
  mkdir -p "$live_dir"
  mkfifo "$live_dir/in" "$live_dir/out"
  : >"$LIVE_LOG"
  quorvel --port "COM1=tty:$1" --trace --script - <"$live_dir/in" >"$live_dir/out" \
    2>"$live_dir/errors" &
  live_pid=$!
  exec 3>"$live_dir/in"
  exec 4<"$live_dir/out"
  live_wait '^window '
}

# Reads the transcript until a line matches the extended regular expression $1.
live_wait() {
  while IFS= read -r -t "$live_limit" line <&4; do
    echo "$line" >>"$LIVE_LOG"
    echo "$line" | grep -Eq "$1" && return 0
  done
  echo "QV-LIVE no line matching $1 within ${live_limit}s (or Quorvel ended)"
  return 1
}

live() {
  live_send "$@" "$live_sync"
  # The actions may open the same submenu themselves: its last echo is the one that counts.
  echoes=1
  for action in "$@"; do
    [ "$action" = "$live_sync" ] && echoes=$((echoes + 1))
  done
  while [ $echoes -gt 0 ]; do
    live_wait "^> $live_sync\$" || return 1
    echoes=$((echoes - 1))
  done
}

# Sends the actions without waiting: for an OK whose dialog stays open when the request fails.
live_send() {
  for action in "$@"; do
    echo "$action" >&3
  done
}

# OK on dialog ID, one that ends on OK whether its request succeeded or not (the line control,
# 47h, 48h): waits until it ends. Returns 1 when the request failed (a message box came first).
live_ok() {
  live_send "click 1"
  live_failed=0
  while live_wait "^(dismiss $1 |box )"; do
    case "$line" in
    box*) live_failed=1 ;;
    *) return $live_failed ;;
    esac
  done
  return 2
}

live_stop() {
  live_send close
  live_wait '^exit ' || kill "$live_pid" 2>/dev/null
  exec 3>&- 4<&-
  wait "$live_pid" 2>/dev/null
}

# The data packet of the last request FN of the transcript so far, and its return code.
live_data() { grep "ioctl COM1 $1h " "$LIVE_LOG" | tail -n 1 | sed -n 's/.* data=\([^ ]*\) .*/\1/p'; }
live_rc() { grep "ioctl COM1 $1h " "$LIVE_LOG" | tail -n 1 | sed -n 's/.* rc=\([0-9]*\)$/\1/p'; }

# The dialogs' menus and controls.
live_open_com1() { live "menu 1000" "click 101" "click 1"; }
live_hold() { live_send "menu 1020" "menu 1022" && live_ok 450; }
live_release() { live_send "menu 1020" "menu 1023" && live_ok 500; }
live_send_immediate() { live "menu 1020" "menu 1021" "type 401 $1" "click 1" "click 2"; }
live_status() { live "menu 1050" "menu 1051" "key Esc" "menu 1050" "menu 1052" "key Esc" \
  "menu 1040" "key Esc"; }
live_extended_rate() { live "menu 1010" "menu 1013" "key Esc"; }
