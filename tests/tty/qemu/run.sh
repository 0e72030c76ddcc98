#!/usr/bin/env bash
# Runs the termios driver against Linux's own serial drivers: Debian's generic kernel boots
# under qemu-system-x86_64 with software emulation, from an initramfs of busybox, the kernel's
# modules, the test programs and Quorvel with its operator scripts. The ports under test:
# - /dev/ttyS1, a 16550A that the tests put into modem-control loopback (the 8250 driver is
#   built into the kernel);
# - /dev/ttyUSB0, QEMU's FTDI FT232 on an xHCI controller (ftdi_sio), whose far end here records
#   what the guest transmits and sends it back;
# - the USB serial gadget (g_serial) on dummy_hcd: with CDC ACM, cdc_acm's /dev/ttyACM0 and the
#   gadget's /dev/ttyGS0 are each other's far end, and usbmon shows the requests on the bus;
#   without, usbserial's generic driver takes the gadget.
# - the 8250's PCI face on QEMU's pci-serial-2x, its two ports (ttyS4, ttyS5) joined here by a
#   null-modem cable; two virtio consoles (hvc0, hvc1) joined the same way; ttyprintk, whose far
#   end is the kernel log; the virtual console tty1, whose far end is its screen (vcs1);
# - cp210x, pl2303 and ch341 on stand-ins of the chips (usb_chip.c, FunctionFS gadgets on
#   dummy_hcd with each chip's ids), whose logs of what the driver sent are the witness.
# The guest's own helpers (guest/) drive Quorvel live between requests and look at the far end.
#   run.sh BUILD_DIR
#
# The guest carries out, in order, every run of the list `runs` beside this file: one headless
# command a line (see that file). A set of operator scripts is one such run: each NAME.script of
# a folder here goes through the script front end with --trace, and NAME.expect beside it lists,
# in order, the transcript lines it must show. For the FT232 QEMU itself is the witness: the
# NAME.trace files of usb/ list, in order across the scripts, what its usb_serial_* trace
# events must show that the chip was programmed with (a line starting with `! ` is one that
# must not appear between the lines around it).
#
# A run listed in known-faults (a fault of the driver under test, not yet mended) is reported
# and does not fail the test. Exits 0 when every other run passed, 1 when something failed, 77 (skipped) where this machine
# cannot run the emulator. Installs what it needs itself and keeps the kernel in BUILD_DIR.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work="$build/tests/tty/qemu-work"
boot_limit=900 # seconds for the whole guest run under software emulation

skip() {
  echo "SKIPPED: $*"
  exit 77
}

need_packages=()
command -v qemu-system-x86_64 >/dev/null || need_packages+=(qemu-system-x86)
# The guest gets the host's busybox: it must be the static one, with its cpio for the initramfs.
dpkg-query -W -f='${Status}' busybox-static 2>/dev/null | grep -q "ok installed" ||
  need_packages+=(busybox-static)
command -v python3 >/dev/null || need_packages+=(python3)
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

programs=(tests/tty/tty_uart_tests tests/tty/tty_usb_tests tests/tty/uart_loopback bin/quorvel)
for program in "${programs[@]}"; do
  [[ -x "$build/$program" ]] || { echo "missing $build/$program: build it first"; exit 1; }
done

mkdir -p "$work"

# The modules the guest loads (each .ko names its own dependencies, which come along): the
# FT232's, the USB gadget's on dummy_hcd with usbmon to watch its bus, the consoles'.
wanted_modules=(xhci-pci ftdi_sio usbserial usbmon configfs dummy_hcd libcomposite u_serial
  usb_f_acm usb_f_serial cdc-acm g_serial virtio_pci virtio_console ttyprintk usb_f_fs cp210x
  pl2303 ch341)
kernel="$work/kernel-generic"

# The kernel: vmlinuz and the modules out of the package linux-image-amd64 depends on, kept
# until the list of modules changes.
if [[ ! -s "$kernel/vmlinuz" || ! -s "$kernel/modules.deps" ||
  "$(cat "$kernel/wanted" 2>/dev/null)" != "${wanted_modules[*]}" ]]; then
  depends_on() { apt-cache depends linux-image-amd64 2>/dev/null |
    awk '/Depends: linux-image-[0-9]/ { print $2; exit }'; }
  package=$(depends_on)
  [[ -n "$package" ]] || { apt-get update -qq >/dev/null 2>&1 || true; package=$(depends_on); }
  [[ -n "$package" ]] || skip "no linux-image-amd64 package to be had"
  rm -rf "$kernel" "$work/unpacked" "$work"/*.deb
  # Stale package lists name a version the archive no longer has: refresh them once and retry.
  (cd "$work" && apt-get download -qq "$package" >/dev/null 2>&1) ||
    { apt-get update -qq >/dev/null 2>&1 || true; package=$(depends_on)
      (cd "$work" && apt-get download -qq "$package" >/dev/null 2>&1); } ||
    skip "cannot download $package"
  dpkg-deb -x "$work"/*.deb "$work/unpacked"
  mkdir -p "$kernel/modules"
  cp "$work"/unpacked/boot/vmlinuz-* "$kernel/vmlinuz"
  tree=$(echo "$work"/unpacked/lib/modules/*/kernel)
  # A module's name spells with - or _ as its file does not always (udc_core is udc-core.ko).
  module_file() { find "$tree" -name "$(sed 's/[-_]/[-_]/g' <<<"$1").ko" -print -quit; }
  deps_of() { tr '\0' '\n' <"$1" | sed -n 's/^depends=//p' | tr ',' ' '; }
  done_modules=()
  add_module() { # the module with the ones it depends on, each once, a line "NAME: DEPS"
    local name=$1 file dep deps
    [[ " ${done_modules[*]} " == *" $name "* ]] && return 0
    file=$(module_file "$name")
    [[ -n "$file" ]] || { echo "module $name is not in $package"; exit 1; }
    deps=$(deps_of "$file")
    for dep in $deps; do add_module "$dep"; done
    cp "$file" "$kernel/modules/$name.ko"
    done_modules+=("$name")
    echo "$name:" $deps >>"$kernel/modules.deps"
  }
  for module in "${wanted_modules[@]}"; do add_module "$module"; done
  echo "$package" >"$kernel/package"
  echo "${wanted_modules[*]}" >"$kernel/wanted"
  rm -rf "$work/unpacked" "$work"/*.deb
fi

# The initramfs: busybox, the modules, the programs and every shared library they load.
root="$work/root"
rm -rf "$root"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,tests,scripts,modules,out}
cp /bin/busybox "$root/bin/busybox"
cp "$kernel"/modules/*.ko "$kernel/modules.deps" "$root/modules/"
for set in "$here"/*/; do
  [[ "$(basename "$set")" == guest ]] && continue # the guest's own programs, below
  cp -r "$set" "$root/scripts/$(basename "$set")"
done
cp "$here/runs" "$root/runs"
for helper in "$here"/guest/*; do cp "$helper" "$root/tests/"; done
# The USB serial chips' stand-in, static: the guest has no C library of its own.
"${CC:-cc}" -static -O2 -Wall -Wextra -Werror -o "$root/tests/usb_chip" "$here/usb_chip.c"
for program in "${programs[@]}"; do
  cp "$build/$program" "$root/tests/"
  ldd "$build/$program" | awk '/=> \// { print $3 } /^\t\/[^ ]+/ { print $1 }' | while read -r lib; do
    mkdir -p "$root$(dirname "$lib")"
    cp -L "$lib" "$root$lib"
  done
done
cp "$here/init" "$root/init"
chmod +x "$root/init" "$root"/tests/*
(cd "$root" && find . | /bin/busybox cpio -o -H newc 2>/dev/null | gzip -1 >"$work/initramfs.gz")

# The FT232's far end: a loopback that records. The PCI card's two ports, and the two virtio
# consoles, each a pair joined by a null-modem cable that records. Each ends when QEMU closes
# its connections.
socket="$work/ft232.sock"
record="$work/ft232.record"
trace="$work/qemu-trace.log"
pci=("$work/pci-a.sock" "$work/pci-b.sock")
hvc=("$work/hvc-a.sock" "$work/hvc-b.sock")
rm -f "$socket" "$record" "$trace" "${pci[@]}" "${hvc[@]}" "$work"/{pci,hvc}.record
far_ends=()
trap 'kill "${far_ends[@]}" 2>/dev/null || true' EXIT
python3 "$here/ft232_far_end.py" "$socket" "$record" &
far_ends+=($!)
python3 "$here/null_modem.py" "${pci[@]}" "$work/pci.record" &
far_ends+=($!)
python3 "$here/null_modem.py" "${hvc[@]}" "$work/hvc.record" &
far_ends+=($!)
for end in "$socket" "${pci[@]}" "${hvc[@]}"; do
  for _ in $(seq 50); do [[ -S "$end" ]] && break; sleep 0.1; done
  [[ -S "$end" ]] || { echo "the far end on $end did not start"; exit 1; }
done

# Software emulation on purpose: the test must not depend on /dev/kvm. serial0 is the console,
# serial1 the 16550A under test (its own loopback carries the data; the backend sees nothing);
# the PCI card's ports come after the four the 8250 driver keeps for the ISA ones (ttyS4, 5).
console="$work/console.log"
set +e
timeout "$boot_limit" qemu-system-x86_64 -accel tcg -m 768 -nographic -no-reboot \
  -kernel "$kernel/vmlinuz" -initrd "$work/initramfs.gz" \
  -append "console=ttyS0 rdinit=/init panic=-1 quiet loglevel=3 8250.nr_uarts=8" \
  -serial mon:stdio -serial null \
  -device qemu-xhci -chardev "socket,id=ft232,path=$socket" -device usb-serial,chardev=ft232 \
  -chardev "socket,id=pcia,path=${pci[0]}" -chardev "socket,id=pcib,path=${pci[1]}" \
  -device pci-serial-2x,chardev1=pcia,chardev2=pcib \
  -chardev "socket,id=hvca,path=${hvc[0]}" -chardev "socket,id=hvcb,path=${hvc[1]}" \
  -device virtio-serial-pci -device virtconsole,chardev=hvca -device virtconsole,chardev=hvcb \
  -D "$trace" -trace 'usb_serial_*' </dev/null >"$console" 2>&1
qemu_rc=$?
set -e
tr -d '\r' <"$console" | sed -n '/QV-BEGIN/,$p'
if ((qemu_rc == 124)); then
  echo "the guest did not finish within ${boot_limit}s"
  exit 1
fi
report=$(tr -d '\r' <"$console")
failed=0
# The probe reports, kept for scripts/capabilities.py: work/probe-NAME.json.
awk -v dir="$work" '/^QV-PROBE-JSON / { file = dir "/probe-" $2 ".json"; printf "" > file; next }
                    /^QV-PROBE-END/ { file = ""; next }
                    file != "" { print >> file }' <<<"$report"
# Every run of the list must have said it passed, and every operator script of every set.
# A run listed in known-faults fails for a fault of the driver under test not yet mended: it
# is reported, and reported again once it passes.
while read -r name _; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  fault=$(awk -v n="$name" '$1 == n { $1 = ""; sub(/^ /, ""); print }' "$here/known-faults")
  if grep -qx "QV-RC run $name 0" <<<"$report"; then
    [[ -z "$fault" ]] || echo "guest run $name passes now: take it out of known-faults ($fault)"
  elif [[ -n "$fault" ]]; then
    echo "guest run $name failed, a known fault: $fault"
  else
    echo "guest run $name failed"
    failed=1
  fi
done <"$here/runs"
for script in "$here"/*/*.script; do
  name="$(basename "$(dirname "$script")")/$(basename "$script" .script)"
  grep -qx "QV-RC script $name 0" <<<"$report" || { echo "operator script $name failed"; failed=1; }
done

# QEMU's witness: the trace lines of each usb/NAME.trace, in order, scripts in name order.
for expected in "$here"/usb/*.trace; do
  [[ -e "$expected" ]] || continue
  echo "# $(basename "$expected")"
  cat "$expected"
done >"$work/trace.expect"
if ! awk -v expectations="$work/trace.expect" '
    BEGIN {
      n = 0
      while ((getline line < expectations) > 0) {
        if (line ~ /^# [^ ]+\.trace$/) { source = substr(line, 3); continue }
        if (line == "" || substr(line, 1, 1) == "#") continue
        negative[n] = substr(line, 1, 2) == "! "
        want[n] = negative[n] ? substr(line, 3) : line
        from[n++] = source
      }
      i = 0
    }
    # Lines that must not appear hold until the next positive line matches.
    {
      for (j = i; j < n && negative[j]; j++) {}
      if (j < n && $0 ~ want[j]) { i = j + 1; next }
      for (k = i; k < j; k++)
        if ($0 ~ want[k]) { print "QEMU trace: " $0 " (barred by " from[k] ": " want[k] ")"; bad = 1 }
    }
    END {
      while (i < n && negative[i]) i++
      if (i < n) { print "QEMU trace lacks " want[i] " (" from[i] ")"; bad = 1 }
      exit bad
    }' "$trace"; then
  echo "the FT232 was not programmed as the scripts asked (QEMU trace: $trace)"
  failed=1
fi
# The byte the hold script sent with 44h (A) reached the far end once released.
grep -q A "$record" 2>/dev/null || { echo "the FT232's far end never received the byte of 44h"; failed=1; }
((failed == 0)) || exit 1
echo "UART and USB serial runs passed under qemu"
