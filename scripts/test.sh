#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the lint checks
# (scripts/lint.sh: clang-format, clang-tidy, cppcheck, shellcheck), then the whole suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, the suites that start threads under
# ThreadSanitizer (scripts/tsan.sh), the termios driver built without termios2
# (scripts/tty-fallback.sh), the Release configuration built once (at -O3), a Valgrind memcheck,
# the Debian package built, checked, installed and removed again in a throwaway root, then the
# fuzz targets for a bounded time. Warnings are errors in every build here.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/install-deps.sh"

echo "== build and test"
"$top/scripts/build.sh" "$top/build" -DQV_WERROR=ON
ctest --test-dir "$top/build" --output-on-failure --no-tests=error -j "$jobs"

echo "== lint"
"$top/scripts/lint.sh" "$top/build"

echo "== sanitizers"
"$top/scripts/build.sh" "$top/build-asan" -DQV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQV_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure --no-tests=error -j "$jobs"

echo "== thread sanitizer"
"$top/scripts/tsan.sh" "$top/build-tsan"

echo "== termios without termios2"
"$top/scripts/tty-fallback.sh" "$top/build-tty-fallback"

echo "== release build"
"$top/scripts/build.sh" "$top/build-release" -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON

"$top/scripts/valgrind.sh" "$top/build"

echo "== Debian package"
"$top/scripts/check-package.sh"

if [[ -x "$top/scripts/fuzz.sh" ]]; then
  echo "== fuzz"
  "$top/scripts/fuzz.sh"
fi
