#!/usr/bin/env bash
# Runs one operator script of examples/ with the options its first line gives, as its test does.
#   tools/run-example.sh [--quorvel EXE] [--record] NAME|PATH.script
# NAME is examples/NAME.script. A first line `# args: OPTIONS...` gives the launcher's options,
# split at blanks (no quoting); the launcher itself skips that line as it skips every `#` line.
# The transcript goes to standard output, or with --record into NAME.transcript beside the
# script (written whole, then put in place). The exit status is quorvel's. EXE defaults to
# $QUORVEL, else build/bin/quorvel.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quorvel=${QUORVEL:-$top/build/bin/quorvel}
record=false
usage() {
  echo "usage: $0 [--quorvel EXE] [--record] NAME|PATH.script" >&2
  exit 2
}
while (($# > 0)); do
  case "$1" in
    --quorvel) (($# >= 2)) || usage; quorvel=$2; shift 2 ;;
    --record) record=true; shift ;;
    -*) usage ;;
    *) break ;;
  esac
done
(($# == 1)) || usage
case "$1" in
  *.script) script=$1 ;;
  */*) usage ;;
  *) script=$top/examples/$1.script ;;
esac
if [[ ! -f "$script" ]]; then
  echo "$0: no operator script $script" >&2
  exit 2
fi
if [[ ! -x "$quorvel" ]]; then
  echo "$0: no quorvel at $quorvel (build it with scripts/build.sh, or give --quorvel EXE)" >&2
  exit 2
fi

args=()
first=$(head -n 1 -- "$script")
if [[ "$first" == "# args:"* ]]; then
  options=${first#"# args:"}
  if [[ "$options" == *[\"\'\\]* ]]; then
    echo "$0: $script: the # args: line is split at blanks and takes no quotes or backslashes" >&2
    exit 2
  fi
  read -r -a args <<<"$options"
fi

if ! $record; then
  exec "$quorvel" --script "$script" "${args[@]}"
fi
transcript=${script%.script}.transcript
partial=$(mktemp "$transcript.XXXXXX")
trap 'rm -f "$partial"' EXIT
status=0
"$quorvel" --script "$script" "${args[@]}" >"$partial" || status=$?
chmod --reference="$script" "$partial"
mv "$partial" "$transcript"
echo "recorded $transcript (exit status $status): read it through before you commit it" >&2
exit "$status"
