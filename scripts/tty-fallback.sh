#!/usr/bin/env bash
# The termios driver built as on a system whose kernel headers lack termios2 (BOTHER): rates
# only from the standard table, every other one refused honestly. Builds that driver and its
# tests with QV_TTY_HAVE_BOTHER=0 and runs them on pseudo-terminals, so the fallback that no
# Linux build here would otherwise compile keeps working. Run by scripts/test.sh.
#   scripts/tty-fallback.sh [BUILD_DIR]        (default build-tty-fallback)
# Cost: the driver, its tests and what they link, about a minute on 2 cores; the run, seconds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$top/build-tty-fallback"}
# Qt is not needed for the driver's tests: left out, the build is a third of the size.
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON \
  -DQV_BUILD_TESTS=ON -DQV_WITH_QT=OFF -DQV_TTY_HAVE_BOTHER=0 >/dev/null
if grep -q 'QV_TTY_TERMIOS2=1' "$dir/build.ninja"; then
  echo "tty-fallback: the build still uses termios2" >&2
  exit 1
fi
cmake --build "$dir" --target tty_tests
# The suite itself, not ctest: only this suite is built here.
cd "$dir/tests/tty"
./tty_tests --gtest_brief=1
