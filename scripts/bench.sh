#!/usr/bin/env bash
# Builds the benchmarks (bench/) in release mode, runs them all once, pinned to a few cores,
# and writes the figures of that one run into docs/performance.md (bench/report.py), each beside
# its peer or floor from the same run, with the machine's load and the run's length. A few
# minutes; never part of the tests.
#   scripts/bench.sh [BUILD_DIR]        (default build-bench)
# QV_BENCH_CPUS: the cores to pin to (taskset's list; default the last four of the machine).
# QV_BENCH_REPETITIONS: repetitions of each benchmark, the median shown (default 3).
# QV_BENCH_NO_WRITE=1: print the tables instead of writing docs/performance.md.
# QV_BENCH_BOUND: the seconds one benchmark executable may take (default 90).
# The raw results (Google Benchmark JSON) and run.json stay in BUILD_DIR/results/.
set -euo pipefail
script_started=$(date +%s)
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$top/build-bench"}
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON \
  -DQV_BUILD_BENCH=ON \
  -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir"

cores=$(nproc)
cpus=${QV_BENCH_CPUS:-$((cores > 4 ? cores - 4 : 0))-$((cores - 1))}
repetitions=${QV_BENCH_REPETITIONS:-3}
results="$dir/results"
rm -rf "$results"
mkdir -p "$results"

# Compilers running now: other builds on the machine, which the figures share it with.
compilers() { ps -eo comm= | grep -cE '^(cc1plus|cc1|ld|clang|clang\+\+)$' || true; }
load() { cut -d' ' -f1-3 /proc/loadavg | sed 's/ /, /g'; }
load_start=$(load)
compilers_start=$(compilers)
started=$(date +%s)
# A benchmark that does not end within its bound is stopped, and its figures show as not measured.
bound=${QV_BENCH_BOUND:-90}
while read -r name; do
  exe="$dir/bench/$name"
  echo "== $name" >&2
  if ! timeout --kill-after=5 "$bound" taskset -c "$cpus" "$exe" --benchmark_min_time=0.2 \
    --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=false --benchmark_out="$results/$name.json" \
    --benchmark_out_format=json >/dev/null </dev/null; then
    echo "$name did not end well within $bound s: its figures are not measured" >&2
    rm -f "$results/$name.json"
  fi
done <"$dir/bench/benchmarks.txt"
seconds=$(($(date +%s) - started))

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
memory=$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
compiler=$(c++ --version | head -1)
commit=$(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo unknown)
dirty=$(git -C "$top" status --porcelain --untracked-files=no 2>/dev/null | grep -q . && echo ", with changes" || true)
cat >"$results/run.json" <<JSON
{
  "date": "$(date -u +'%Y-%m-%d %H:%M UTC')",
  "commit": "$commit$dirty",
  "machine": "$cores cores ($cpu), $memory, Linux $(uname -r), $compiler",
  "cores": $cores,
  "pinned": "$cpus",
  "repetitions": $repetitions,
  "seconds": $seconds,
  "script_seconds": $(($(date +%s) - script_started)),
  "load_start": "$load_start",
  "load_end": "$(load)",
  "compilers_start": ${compilers_start:-0},
  "compilers_end": $(compilers)
}
JSON
echo "benchmarks ran for $seconds s" >&2
if [ "${QV_BENCH_NO_WRITE:-0}" = 1 ]; then
  /usr/bin/python3 "$top/bench/report.py" "$results"
else
  /usr/bin/python3 "$top/bench/report.py" "$results" --write "$top/docs/performance.md"
  echo "docs/performance.md written" >&2
fi
