#!/usr/bin/env bash
# Configures and builds Quorvel: scripts/build.sh [BUILD_DIR] [extra cmake options...]
# A developer's build: warnings are errors (QV_WERROR=ON) and the tests built (QV_BUILD_TESTS=ON),
# unless the options given turn them off (scripts/run.sh builds the program alone), so a folder
# that scripts/run.sh configured gets its tests back.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$top/build"}
shift || true
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON -DQV_BUILD_TESTS=ON "$@" >/dev/null
cmake --build "$dir"
