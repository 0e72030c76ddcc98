#!/usr/bin/env bash
# The habits of the tree, checked: every C++ file formatted as .clang-format says, clang-tidy's
# checks of .clang-tidy and cppcheck's on every file the build compiles, and shellcheck on every
# shell script. Run by scripts/test.sh after the build, whose compile_commands.json it reads.
#   scripts/lint.sh [BUILD_DIR]        (default build)
# Each tool runs to its end and reports everything it finds; the status is 1 when any found
# something. Cost: clang-tidy takes about 4 s of one core per file, some 10 minutes of the whole
# run on 2 cores; the others take seconds. The packages are in scripts/packages.d/lint.list.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -- "${1:-"$top/build"}")
jobs=$(nproc)
cd "$top"
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "lint: $build/compile_commands.json is missing: build first (scripts/build.sh $build)" >&2
  exit 2
fi
status=0

# The tree's own files; a clone without git history still has git's index.
tracked() {
  git ls-files -- "$@"
}

echo "== clang-format"
if tracked '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror; then
  echo "every C++ file is formatted"
else
  status=1
fi

echo "== shellcheck"
# Warnings and errors; its notes and style hints are advice, not faults. A file another sources
# is followed from the sourcing script's folder (-x -P SCRIPTDIR), so the variables they share
# read as set and used.
if tracked '*.sh' .ci/run | xargs -r shellcheck --severity=warning -x -P SCRIPTDIR; then
  echo "every shell script is clean"
else
  status=1
fi

echo "== cppcheck"
# The build's generated files (compiled resources) are the resource compiler's output, not ours
# to lint; GoogleTest's typed tests need scripts/lint/googletest-typed.cfg.
if cppcheck --project="$build/compile_commands.json" -i "$build" --quiet -j "$jobs" \
  --enable=warning,performance,portability --inline-suppr --error-exitcode=1 \
  --library=qt --library=googletest --library="$top/scripts/lint/googletest-typed.cfg"; then
  echo "cppcheck found nothing"
else
  status=1
fi

echo "== clang-tidy"
# Every source file the build compiles that is part of the tree (not the build's generated
# ones), with the headers of the tree it includes.
mapfile -t sources < <(python3 - "$build/compile_commands.json" "$top" "$build" <<'PY'
import json, os, sys
commands, top, build = sys.argv[1], sys.argv[2] + os.sep, sys.argv[3] + os.sep
files = {os.path.realpath(os.path.join(c["directory"], c["file"])) for c in json.load(open(commands))}
print("\n".join(sorted(f for f in files if f.startswith(top) and not f.startswith(build))))
PY
)
top_pattern=$(sed 's/[]\[*.^$()+?{}|]/\\&/g' <<<"$top") # the path as a regular expression
set +e
printf '%s\n' "${sources[@]}" |
  xargs -r -P "$jobs" -n 4 clang-tidy -p "$build" --quiet \
    --header-filter="^$top_pattern/(include|src|platform|tools|tests|bench|fuzz)/" 2>&1 |
  grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter'
codes=("${PIPESTATUS[@]}")
set -e
tidy_status=${codes[1]}
if ((tidy_status == 0)); then
  echo "clang-tidy found nothing in ${#sources[@]} files"
else
  status=1
fi
exit "$status"
