#!/usr/bin/env bash
# Configures and builds Quorvel: scripts/build.sh [BUILD_DIR] [extra cmake options...]
# A developer's build: warnings are errors (QV_WERROR=ON) unless the options given turn it off.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$top/build"}
shift || true
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON "$@" >/dev/null
cmake --build "$dir"
