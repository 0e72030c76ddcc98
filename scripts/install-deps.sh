#!/usr/bin/env bash
# Installs the Debian packages Quorvel needs to build, run and test; a no-op when all are there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev xvfb xauth
  clang libclang-rt-14-dev
  ser2net python3-serial coreutils
)
# Extra packages a component's tests need are listed one a line in scripts/packages.d/*.list.
if compgen -G "$(dirname "$0")/packages.d/*.list" >/dev/null; then
  while read -r pkg; do
    [[ -n "$pkg" && "$pkg" != \#* ]] && packages+=("$pkg")
  done < <(cat "$(dirname "$0")"/packages.d/*.list)
fi

missing=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
