#!/usr/bin/env bash
# Builds the benchmarks (bench/) in release mode, runs them all, and prints each figure beside
# its baseline as a ratio with its goal. A few minutes; never part of the tests.
#   scripts/bench.sh [BUILD_DIR]        (default build-bench)
# The raw results (Google Benchmark JSON) stay in BUILD_DIR/results/; bench/report.py RESULTS
# --markdown prints the table docs/performance.md holds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$top/build-bench"}
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON \
  -DQV_BUILD_BENCH=ON \
  -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir"

results="$dir/results"
rm -rf "$results"
mkdir -p "$results"
while read -r name; do
  exe="$dir/bench/$name"
  echo "== $name" >&2
  "$exe" --benchmark_min_time=0.2 --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=false --benchmark_out="$results/$name.json" \
    --benchmark_out_format=json >/dev/null </dev/null
done <"$dir/bench/benchmarks.txt"
echo
/usr/bin/python3 "$top/bench/report.py" "$results"
