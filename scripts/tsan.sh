#!/usr/bin/env bash
# ThreadSanitizer over the suites that start threads: the drivers' one thread behind the
# slow-request observer (dos_tests, and the Qt front end's suites, which connect it), the RFC 2217
# resolver's lookups and the waits an operator cancels (rfc2217_tests, rfc2217_cancel_tests).
# Run by scripts/test.sh; a data race or a lock-order inversion fails the run.
#   scripts/tsan.sh [BUILD_DIR]        (default build-tsan)
# TSan keeps its shadow memory at fixed addresses, which a kernel randomising mmap with more bits
# than it allows collides with ("FATAL: ThreadSanitizer: unexpected memory mapping"); there the
# suites run under `setarch -R`, without address randomisation. Cost: building these five suites
# and what they link, a few minutes on 2 cores; running them, about a minute.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$top/build-tsan"}
suites=(dos_tests rfc2217_tests rfc2217_cancel_tests qt_frontend_tests qt_program_tests)

# PRE_TEST: the suites list their tests when they run, not at build time, where an instrumented
# binary could meet the randomisation before the choice below is made.
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON -DQV_TSAN=ON \
  -DQV_BUILD_TESTS=ON -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$dir" --target "${suites[@]}"

mapfile -t executables < <(for suite in "${suites[@]}"; do find "$dir/tests" -type f -name "$suite" -perm -u+x; done)
if ((${#executables[@]} != ${#suites[@]})); then
  echo "tsan: expected the executables of ${suites[*]} in $dir/tests, found: ${executables[*]}" >&2
  exit 1
fi

launcher=()
if ! probe=$("${executables[0]}" --gtest_list_tests 2>&1 >/dev/null); then
  if grep -q "unexpected memory mapping" <<<"$probe"; then
    echo "tsan: the kernel randomises mmap beyond what TSan allows: running under setarch -R"
    launcher=(setarch "$(uname -m)" -R)
  else
    echo "tsan: ${executables[0]} cannot list its tests: $probe" >&2
    exit 1
  fi
fi

# halt_on_error: the first report fails the suite, with its stacks; second_deadlock_stack: both
# orders of a lock-order inversion.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
status=0
for exe in "${executables[@]}"; do
  echo "== $(basename "$exe") under ThreadSanitizer"
  (cd "$(dirname "$exe")" && "${launcher[@]}" "$exe" --gtest_brief=1) || status=1
done
exit "$status"
