#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, replays the inputs of past crashes (tests/fuzz/TARGET/), then runs
# every target for a bounded time from its seed corpus (fuzz/corpus/TARGET/).
#   scripts/fuzz.sh [SECONDS_PER_TARGET]      (default 20, or $FUZZ_SECONDS)
# New inputs go to the build tree, never into the committed corpus. A crash stops the run with
# the path of the input; copy it to tests/fuzz/TARGET/ so it is replayed from then on.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-20}}
dir=${QV_FUZZ_BUILD_DIR:-"$top/build-fuzz"}

CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_WERROR=ON -DQV_BUILD_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_WITH_QT=OFF -DQV_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
targets=()
for source in "$top"/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$dir" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  exe="$dir/fuzz/$target"
  regressions="$top/tests/fuzz/$target"
  if compgen -G "$regressions/*" >/dev/null; then
    echo "== $target: replaying past crashes"
    "$exe" -runs=1 "$regressions"/* >/dev/null 2>"$dir/$target.replay.log" || {
      cat "$dir/$target.replay.log" >&2
      exit 1
    }
  fi
  work="$dir/corpus/$target"
  artifacts="$dir/artifacts/$target"
  mkdir -p "$work" "$artifacts"
  seeds=()
  [[ -d "$top/fuzz/corpus/$target" ]] && seeds+=("$top/fuzz/corpus/$target")
  echo "== $target: ${seconds}s"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$work" "${seeds[@]}" >"$dir/$target.log" 2>&1; then
    tail -n 40 "$dir/$target.log" >&2
    echo "fuzz: $target failed; the input is in $artifacts/ (copy it to tests/fuzz/$target/)" >&2
    exit 1
  fi
  grep -E "^stat::number_of_executed_units|^Done" "$dir/$target.log" | tail -n 1
done
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a failure"
