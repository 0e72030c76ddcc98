# shellcheck shell=bash disable=SC2154
# (label and focus_by are set by the steps that source this file.)
# What the desktop tests' steps share: sourced by journey_steps.sh and bare_keys_steps.sh after
# they set `label` (the test's name in messages) and `focus_by` (`window-manager` when a window
# manager gives a new window the focus, `steps` when the steps must give it themselves).
# Defines $quorvel, $work (removed at exit), $pid (quorvel's, killed at exit if it still runs),
# and fail, window, gone, keys, ends_with_success and same_requests_as_script.
quorvel=$1
work=$(mktemp -d)
pid=""
finish() {
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "$label: $*" >&2
  if [[ -s "$work/trace" ]]; then
    echo "-- what quorvel wrote on standard error:" >&2
    cat "$work/trace" >&2
  fi
  exit 1
}

# The id of the shown window titled exactly $1, once it has the keyboard focus; at most 10 s.
window() {
  local id="" i
  for ((i = 0; i < 100; i++)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    if [[ -n "$id" && "$focus_by" == steps ]]; then
      # Without a window manager nothing gives a new window the focus; --sync waits, bounded.
      timeout 1 xdotool windowfocus --sync "$id" 2>/dev/null || true
    fi
    if [[ -n "$id" && "$(xdotool getwindowfocus 2>/dev/null || true)" == "$id" ]]; then
      echo "$id"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || fail "quorvel ended while waiting for \"$1\""
    sleep 0.1
  done
  fail "no window \"$1\" with the focus after 10 s"
}

# Waits until the window $1 is gone (its dialog dismissed); at most 10 s. $2 names the step.
gone() {
  local i
  for ((i = 0; i < 100; i++)); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window $1 still open after 10 s${2:+ ($2)}"
}

# Keys as a person types them, $key_delay ms apart.
keys() {
  xdotool key --delay "${key_delay:-60}" "$@"
}

# Waits for quorvel to end by itself (at most 10 s) and fails unless its exit status is 0; $1
# says what should have ended it.
ends_with_success() {
  local i status=0
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "quorvel still runs 10 s after $1"
  wait "$pid" || status=$?
  pid=""
  ((status == 0)) || fail "quorvel ended with $status"
}

# Runs the operator script $work/script through the script front end and fails unless the
# requests in its transcript are those the desktop run traced; leaves them in $work/qt-requests.
# $1 names the desktop run in the message.
same_requests_as_script() {
  "$quorvel" --trace --script "$work/script" >"$work/transcript" || fail "the script run failed"
  requests "$work/trace" >"$work/qt-requests"
  requests "$work/transcript" >"$work/script-requests"
  if ! diff -u "$work/script-requests" "$work/qt-requests" >"$work/diff"; then
    cat "$work/diff" >&2
    fail "the requests of $1 differ from the script front end's"
  fi
}

requests() {
  grep -E '^(open|close|ioctl) ' "$1" || true
}
