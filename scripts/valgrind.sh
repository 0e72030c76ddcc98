#!/usr/bin/env bash
# Runs every operator script of examples/ (with the options of its "# args:" line) through the
# built quorvel under Valgrind's memcheck; fails on any memory error or leak.
#   scripts/valgrind.sh [BUILD_DIR]      (default build, as scripts/test.sh builds it)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$top/build"}
exe="$dir/bin/quorvel"
if ! command -v valgrind >/dev/null; then
  echo "valgrind: not installed (Debian package valgrind)" >&2
  exit 1
fi
if [[ ! -x "$exe" ]]; then
  echo "valgrind: $exe is not built" >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
count=0
for script in "$top"/examples/*.script; do
  args=()
  first=$(head -n 1 "$script")
  if [[ "$first" == "# args:"* ]]; then
    read -r -a args <<<"${first#\# args:}"
  fi
  status=0
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
    "$exe" --script "$script" "${args[@]}" >/dev/null 2>"$log" || status=$?
  # The program's own exit status (2 for a script that ends on a bad line) is not memcheck's.
  if [[ $status -eq 99 ]] || ! grep -q "ERROR SUMMARY: 0 errors" "$log"; then
    cat "$log" >&2
    echo "valgrind: memcheck found errors in $(basename "$script")" >&2
    exit 1
  fi
  count=$((count + 1))
done
echo "valgrind: memcheck clean on $count example scripts"
