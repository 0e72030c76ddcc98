#!/usr/bin/env bash
# A run that opens no window maps no Qt library, and a run that opens one reaches the window
# program beside quorvel, whatever the caller's search path says:
#   - quorvel itself names no Qt library (readelf);
#   - --version, --help, the tour script, a probe, a lab of probes and a one-second traffic run,
#     each under the dynamic loader's own account (LD_DEBUG=files, which also sees a dlopen and
#     the probe's children), load no Qt library, and the window program's --version does (the
#     account sees Qt where it is);
#   - a script run waiting for its next line has no Qt library in /proc/PID/maps;
#   - without a display, quorvel answers with the Qt front end's own message, so it started the
#     window program; a copy of quorvel without one beside it says which path it tried, and a
#     quorvel-qt on PATH is not taken for it.
#   headless_no_qt.sh QUORVEL WINDOW_PROGRAM TOUR_SCRIPT
set -euo pipefail
quorvel=$(realpath "$1")
window=$(realpath "$2")
tour=$(realpath "$3")
scratch=$(mktemp -d)
waiting=""
cleanup() {
  [[ -z $waiting ]] || kill "$waiting" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
status=0
complain() {
  echo "headless_no_qt: $*" >&2
  status=1
}

if readelf -d "$quorvel" | grep -E 'NEEDED.*libQt'; then
  complain "$quorvel names Qt libraries (above)"
fi

# The loader's account of one run: every object it loaded, in $scratch/ld.NAME.PID.
loaded() {
  local name=$1
  shift
  (cd "$scratch" && LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/ld.$name" timeout 60 "$@" \
    </dev/null >/dev/null 2>&1) || true
  cat "$scratch"/ld."$name".* 2>/dev/null || true
}
check_headless() {
  local name=$1
  shift
  local account
  account=$(loaded "$name" "$quorvel" "$@")
  grep -q 'file=libc\.so' <<<"$account" || complain "$name: the loader's account is empty"
  if grep -E 'file=[^ ]*libQt' <<<"$account"; then
    complain "quorvel $*: loads Qt (above)"
  fi
}
check_headless version --version
check_headless help --help
check_headless tour --script "$tour"
check_headless probe --probe COM3
check_headless lab --probe COM3 sim?loop
check_headless traffic --traffic COM3 --loop --seconds 1

grep -q 'file=libQt6Widgets' <<<"$(loaded window "$window" --version)" ||
  complain "the window program's account shows no Qt: the check would see none either"

# A script run blocked on its script, a FIFO no one writes to yet: past its start-up, with every
# library it needs mapped.
mkfifo "$scratch/script"
"$quorvel" --script "$scratch/script" >/dev/null &
waiting=$!
for _ in $(seq 100); do
  [[ $(cut -d' ' -f3 "/proc/$waiting/stat" 2>/dev/null) == S ]] && break
  sleep 0.1
done
maps=$(cat "/proc/$waiting/maps")
grep -q 'libc\.so' <<<"$maps" || complain "the waiting script run's maps hold no libc"
if grep -E 'libQt' <<<"$maps"; then
  complain "a script run waiting for its script maps Qt (above)"
fi
echo close >"$scratch/script"
wait "$waiting" || complain "the script run ended with $?"
waiting=""

no_display() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$scratch/path:$PATH" "$@"
}
mkdir -p "$scratch/path" "$scratch/copy/bin"
printf '#!/bin/sh\necho foreign quorvel-qt\n' >"$scratch/path/quorvel-qt"
chmod +x "$scratch/path/quorvel-qt"
out=$(no_display "$quorvel" 2>&1) && complain "quorvel without a display exited with 0"
[[ $out == "quorvel: no display: "*"(use --script FILE to run without a display)" ]] ||
  complain "quorvel without a display did not reach the window program: $out"
cp "$quorvel" "$scratch/copy/bin/quorvel"
out=$(no_display "$scratch/copy/bin/quorvel" 2>&1) && complain "a lone quorvel exited with 0"
expected="quorvel: cannot start the window program $scratch/copy/libexec/quorvel/quorvel-qt"
expected+=" (No such file or directory); use --script FILE to run without a display"
[[ $out == "$expected" ]] || complain "a lone quorvel says: $out"
exit "$status"
