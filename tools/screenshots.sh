#!/usr/bin/env bash
# Makes the PNG pictures of docs/screenshots: the main window with a menu open and every dialog
# the program has, on the default simulated ports, drawn by the real Qt front end on a real X
# server (Xvfb) with a real window manager (openbox), so the title bars and their buttons are
# the ones a user sees (tools/desktop.sh).
#
#   tools/screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
out=${2:-"$top/docs/screenshots"}

cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target qt_screenshots
mkdir -p "$out"
rm -f "$out"/*.png
QT_QPA_PLATFORM=xcb "$top/tools/desktop.sh" "$build/tests/qt/qt_screenshots" "$out"
