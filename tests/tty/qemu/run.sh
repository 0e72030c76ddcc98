#!/usr/bin/env bash
# Runs the termios driver against Linux's own 8250 driver: Debian's cloud kernel boots under
# qemu-system-x86_64 with software emulation, from an initramfs of busybox, the UART tests, the
# loopback helper and Quorvel with its operator scripts. The guest's /dev/ttyS1 is a 16550A put
# into modem-control loopback.
#
#   run.sh BUILD_DIR
#
# Every NAME.script beside this file runs in the guest, in the order of their names, through the
# script front end with --trace; NAME.expect beside it lists, in order, the transcript lines it
# must show (see init).
#
# Exits 0 when everything in the guest passed, 1 when something failed, 77 (skipped) where this
# machine cannot run the emulator. Installs what it needs itself.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work="$build/tests/tty/qemu-work"
boot_limit=600 # seconds for the whole guest run under software emulation

skip() {
  echo "SKIPPED: $*"
  exit 77
}

need_packages=()
command -v qemu-system-x86_64 >/dev/null || need_packages+=(qemu-system-x86)
# The guest gets the host's busybox: it must be the static one, with its cpio for the initramfs.
dpkg-query -W -f='${Status}' busybox-static 2>/dev/null | grep -q "ok installed" ||
  need_packages+=(busybox-static)
if ((${#need_packages[@]})); then
  if [[ $(id -u) -ne 0 ]] || ! command -v apt-get >/dev/null; then
    skip "needs ${need_packages[*]} and cannot install them (not root, or no apt-get)"
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends "${need_packages[@]}" >/dev/null 2>&1 ||
    { apt-get update -qq >/dev/null 2>&1 &&
      apt-get install -y -qq --no-install-recommends "${need_packages[@]}" >/dev/null 2>&1; } ||
    skip "cannot install ${need_packages[*]}"
fi
command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is not available"
/bin/busybox --list 2>/dev/null | grep -qx cpio || skip "this busybox has no cpio"

for program in tests/tty/tty_uart_tests tests/tty/uart_loopback bin/quorvel; do
  [[ -x "$build/$program" ]] || { echo "missing $build/$program: build it first"; exit 1; }
done

mkdir -p "$work"

# The kernel: vmlinuz out of the package that linux-image-cloud-amd64 depends on.
if [[ ! -s "$work/vmlinuz" ]]; then
  package=$(apt-cache depends linux-image-cloud-amd64 2>/dev/null |
    awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
  [[ -n "$package" ]] || { apt-get update -qq >/dev/null 2>&1 || true
    package=$(apt-cache depends linux-image-cloud-amd64 2>/dev/null |
      awk '/Depends: linux-image-[0-9]/ { print $2; exit }'); }
  [[ -n "$package" ]] || skip "no linux-image-cloud-amd64 package to be had"
  rm -rf "$work/kernel" "$work"/*.deb
  (cd "$work" && apt-get download -qq "$package" >/dev/null 2>&1) || skip "cannot download $package"
  dpkg-deb -x "$work"/*.deb "$work/kernel"
  cp "$work"/kernel/boot/vmlinuz-* "$work/vmlinuz"
  rm -rf "$work/kernel" "$work"/*.deb
fi

# The initramfs: busybox, the programs and every shared library they load.
root="$work/root"
rm -rf "$root"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,tests,scripts,out}
cp /bin/busybox "$root/bin/busybox"
programs=("$build/tests/tty/tty_uart_tests" "$build/tests/tty/uart_loopback" "$build/bin/quorvel")
cp "$here"/*.script "$here"/*.expect "$root/scripts/"
for program in "${programs[@]}"; do
  cp "$program" "$root/tests/"
  ldd "$program" | awk '/=> \// { print $3 } /^\t\/[^ ]+/ { print $1 }' | while read -r lib; do
    mkdir -p "$root$(dirname "$lib")"
    cp -L "$lib" "$root$lib"
  done
done
cp "$here/init" "$root/init"
chmod +x "$root/init"
(cd "$root" && find . | /bin/busybox cpio -o -H newc 2>/dev/null | gzip -1 > "$work/initramfs.gz")

# Software emulation on purpose: the test must not depend on /dev/kvm. serial0 is the console,
# serial1 the UART under test (its own loopback carries the data; the backend sees nothing).
console="$work/console.log"
set +e
timeout "$boot_limit" qemu-system-x86_64 -accel tcg -m 512 -nographic -no-reboot \
  -kernel "$work/vmlinuz" -initrd "$work/initramfs.gz" \
  -append "console=ttyS0 rdinit=/init panic=-1 quiet loglevel=3" \
  -serial mon:stdio -serial null </dev/null >"$console" 2>&1
qemu_rc=$?
set -e
tr -d '\r' <"$console" | sed -n '/QV-BEGIN/,$p'
if ((qemu_rc == 124)); then
  echo "the guest did not finish within ${boot_limit}s"
  exit 1
fi
report=$(tr -d '\r' <"$console")
failed=0
grep -qx "QV-RC uart-tests 0" <<<"$report" || { echo "UART tests failed"; failed=1; }
# Every script must have said it passed: one that failed, or never reported, fails the test.
for script in "$here"/*.script; do
  name=$(basename "$script" .script)
  grep -qx "QV-RC script $name 0" <<<"$report" || { echo "operator script $name failed"; failed=1; }
done
((failed == 0)) || exit 1
echo "UART tests and operator scripts passed under qemu"
