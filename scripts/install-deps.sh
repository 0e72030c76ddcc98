#!/usr/bin/env bash
# Installs the Debian packages Quorvel needs; a no-op when all are there.
#   scripts/install-deps.sh            everything: building, running and testing (scripts/test.sh)
#   scripts/install-deps.sh --program  only building and running the program (scripts/run.sh)
# The lists are scripts/packages.d/*.list, one package a line: program.list for the program,
# the others for the tests of a component.
set -euo pipefail
lists=$(dirname "$0")/packages.d

program_only=false
case "${1:-}" in
  --program) program_only=true ;;
  "") ;;
  *) echo "usage: $0 [--program]" >&2; exit 2 ;;
esac

packages=()
read_list() {
  local pkg
  while read -r pkg; do
    [[ -n "$pkg" && "$pkg" != \#* ]] && packages+=("$pkg")
  done <"$1"
}
read_list "$lists/program.list"
if ! $program_only; then
  # What every test needs beyond the program: GoogleTest and benchmarks, the offscreen X server,
  # clang for the fuzz targets, the RFC 2217 servers.
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
    clang libclang-rt-14-dev
    ser2net python3-serial coreutils
  )
  for list in "$lists"/*.list; do
    [[ "$list" == "$lists/program.list" ]] || read_list "$list"
  done
fi

missing=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi
# A package named in two lists is installed once.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
