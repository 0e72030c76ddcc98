#!/usr/bin/env bash
# Builds the Debian binary package of Quorvel from a release build, with CPack:
#   scripts/package.sh [BUILD_DIR]        (default build-package)
# The package lands in BUILD_DIR/package/; its path is the one line on standard output.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$top/build-package"}
"$top/scripts/install-deps.sh" >&2
# A release build with the flags Debian builds its packages with (-O2, fortified functions, stack
# protector, full RELRO and immediate binding), in place of CMake's -O3 for Release.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DQV_DEBIAN_PACKAGE=ON -DQV_WITH_QT=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF -DQV_BUILD_FUZZ=OFF >/dev/null
cmake --build "$dir" >&2
rm -rf "$dir/package"
(cd "$dir" && cpack -G DEB -B "$dir/package" >&2)
debs=("$dir"/package/quorvel_*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  echo "package: expected one quorvel_*.deb in $dir/package" >&2
  exit 1
fi
echo "${debs[0]}"
