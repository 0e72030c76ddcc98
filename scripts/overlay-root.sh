#!/usr/bin/env bash
# Runs a command as root in a throwaway copy of this machine's root: a private mount namespace
# whose root is an overlay of the system (writes go to a tmpfs), with /proc, /dev and /sys bound
# in. Whatever the command installs, removes or writes there is gone when it ends, and the
# machine's own files and packages stay as they were; the command sees everything the machine
# has. Used by scripts/check-package.sh to install and remove the package.
#   scripts/overlay-root.sh [--copy FILE]... -- COMMAND [ARG...]
# Each --copy FILE is put in the overlay's /tmp/overlay-root/ under its own name. Exit status:
# the command's, or 125 with the reason on standard error where no such namespace can be made
# (not root and no sudo, no mount namespaces, no overlay file system).
set -euo pipefail

if [[ "${1:-}" == --inside ]]; then
  # In the new namespace: the overlay, the bound file systems, the copies, then the command.
  shift
  place=$1
  shift
  cannot() {
    echo "overlay-root: cannot make the throwaway root: $*" >&2
    exit 125
  }
  mount -t tmpfs qv-overlay-root "$place" || cannot "no tmpfs for the overlay's writes"
  mkdir "$place/upper" "$place/work" "$place/root"
  mount -t overlay qv-overlay-root -o "lowerdir=/,upperdir=$place/upper,workdir=$place/work" \
    "$place/root" || cannot "no overlay file system"
  for fs in proc dev sys; do
    mount --rbind "/$fs" "$place/root/$fs" || cannot "cannot bind /$fs"
  done
  mkdir -p "$place/root/tmp/overlay-root"
  while [[ "$1" != -- ]]; do
    cp -- "$1" "$place/root/tmp/overlay-root/"
    shift
  done
  shift
  exec chroot "$place/root" "$@"
fi

copies=()
while (($# > 0)) && [[ "$1" != -- ]]; do
  case "$1" in
    --copy) (($# >= 2)) || { echo "usage: $0 [--copy FILE]... -- COMMAND [ARG...]" >&2; exit 2; }
      copies+=("$(realpath -- "$2")"); shift 2 ;;
    *) echo "usage: $0 [--copy FILE]... -- COMMAND [ARG...]" >&2; exit 2 ;;
  esac
done
(($# >= 2)) || { echo "usage: $0 [--copy FILE]... -- COMMAND [ARG...]" >&2; exit 2; }
shift

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
    echo "overlay-root: cannot make the throwaway root: not root, and sudo asks for a password or is missing" >&2
    exit 125
  fi
  sudo=(sudo -n)
fi
if ! command -v unshare >/dev/null || ! command -v chroot >/dev/null; then
  echo "overlay-root: cannot make the throwaway root: unshare or chroot is missing" >&2
  exit 125
fi
# The mount point is an empty folder of the machine's; everything mounted on it lives in the
# namespace alone and goes with it.
place=$(mktemp -d "${TMPDIR:-/tmp}/qv-overlay-root.XXXXXX")
trap 'rmdir "$place" 2>/dev/null || true' EXIT
if ! reason=$("${sudo[@]}" unshare --mount --propagation private -- true 2>&1); then
  echo "overlay-root: cannot make the throwaway root: no mount namespace (${reason:-unshare failed})" >&2
  exit 125
fi
status=0
"${sudo[@]}" unshare --mount --propagation private -- "$(realpath -- "$0")" --inside "$place" \
  "${copies[@]}" -- "$@" || status=$?
exit "$status"
