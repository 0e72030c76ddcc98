#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it as a user receives it:
#   lintian (no error or warning; what is overridden says why in packaging/lintian-overrides),
#   the desktop entry, the AppStream metadata, the manual page, the icons, the version;
#   unpacked into a scratch root: the installed quorvel runs an operator script there, with no
#   build tree on its search paths;
#   installed with apt: quorvel runs from the PATH, then the package is removed again (also when
#   a step in between fails) and the machine holds the packages it held before.
#   scripts/check-package.sh [BUILD_DIR]        (default build-package)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deb=$("$top/scripts/package.sh" "${1:-"$top/build-package"}")
app=org.quorvel.Quorvel
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi

scratch=$(mktemp -d)
packages_before="$scratch/packages-before"
brought="$scratch/packages-brought" # what the install adds: quorvel and what it needs
installed=""
installed_packages() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}
cleanup() {
  local status=$?
  if [[ -n "$installed" ]]; then
    echo "== removing the package again"
    # Exactly what the install brought goes; nothing that was here before is touched, and
    # whatever another process installs meanwhile stays.
    # shellcheck disable=SC2046
    DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq -o DPkg::Lock::Timeout=300 \
      $(cat "$brought") >/dev/null || status=1
    local now
    now=$(installed_packages)
    if comm -12 "$brought" <(echo "$now") | grep .; then
      echo "check-package: still installed after the removal (above)" >&2
      status=1
    fi
    if comm -23 "$packages_before" <(echo "$now") | grep .; then
      echo "check-package: packages that were installed before are gone (above)" >&2
      status=1
    fi
    for path in /usr/bin/quorvel /usr/share/applications/$app.desktop \
      /usr/share/man/man1/quorvel.1.gz /usr/share/doc/quorvel \
      /usr/share/metainfo/$app.metainfo.xml /usr/share/icons/hicolor/*/apps/$app.png; do
      if [[ -e $path ]]; then
        echo "check-package: $path is left behind" >&2
        status=1
      fi
    done
    [[ $status -ne 0 ]] || echo "removed: $(tr '\n' ' ' <"$brought")"
  fi
  rm -rf "$scratch"
  exit "$status"
}
trap cleanup EXIT

fail() {
  echo "check-package: $*" >&2
  exit 1
}

echo "== lintian $(basename "$deb")"
lintian_status=0
lintian_report=$(lintian --fail-on error,warning --display-level '>=info' "$deb" 2>&1) ||
  lintian_status=$?
grep -v '^running with root privileges is not recommended!$' <<<"$lintian_report" || true
[[ $lintian_status -eq 0 ]] || fail "lintian found errors or warnings"
echo "lintian: no error or warning; overridden, each with its reason:" \
  "$(grep -c '^quorvel: ' "$top/packaging/lintian-overrides")"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
exe="$root/usr/bin/quorvel"

# A clean environment and the scratch folder as working directory: nothing of the build tree
# can be found, neither libraries nor resources.
unpacked() {
  (cd "$scratch" && env -i PATH=/usr/bin:/bin HOME="$scratch" "$exe" "$@")
}

echo "== contents"
version=$(dpkg-deb -f "$deb" Version)
[[ $(unpacked --version) == "quorvel $version" ]] || fail "quorvel --version does not print $version"
changelog_version=$(zcat "$root/usr/share/doc/quorvel/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[[ $changelog_version == "$version" ]] || fail "the changelog's newest entry is $changelog_version"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6widgets6* && $depends == *libc6* ]] ||
  fail "Depends lacks the Qt and C libraries: $depends"
file -b "$exe" | grep -q ', stripped' || fail "usr/bin/quorvel is not stripped"
if readelf -d "$exe" | grep -qE 'RPATH|RUNPATH'; then
  fail "usr/bin/quorvel carries a library search path: $(readelf -d "$exe" | grep -E 'RPATH|RUNPATH')"
fi
# Only the program and what describes it: no test, benchmark or expected transcript.
[[ $(ls "$root/usr/bin") == quorvel ]] || fail "usr/bin holds more than quorvel: $(ls "$root/usr/bin")"
if dpkg-deb -c "$deb" | grep -E '\.transcript$|/tests?/|/bench/|_tests?$'; then
  fail "the package carries files only the tests or benchmarks need"
fi
for size in 16 32 48 64; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
  file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png is not a ${size}px PNG"
done
echo "version $version, Depends: $depends"

echo "== desktop entry, AppStream metadata, manual page"
desktop_report=$(desktop-file-validate "$root/usr/share/applications/$app.desktop" 2>&1) ||
  fail "desktop-file-validate: $desktop_report"
[[ -z $desktop_report ]] || fail "desktop-file-validate: $desktop_report"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" ||
  fail "appstreamcli validate found problems"
# -w w: every groff warning (man-db hands the name to troff).
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING=0 \
  man --warnings=w -E UTF-8 -l "$root/usr/share/man/man1/quorvel.1.gz" 2>&1 >/dev/null)
[[ -z $man_warnings ]] || fail "man --warnings: $man_warnings"
echo "desktop entry, metadata and manual page are clean"

echo "== the unpacked package runs headless from its scratch root"
transcript="$scratch/tour.transcript"
unpacked --script "$root/usr/share/doc/quorvel/examples/tour.script" >"$transcript" ||
  fail "the unpacked quorvel failed on the tour script"
diff -u "$top/examples/tour.transcript" "$transcript" || fail "the unpacked quorvel's tour differs"
echo "tour.script: the transcript matches"

echo "== apt-get install $(basename "$deb")"
installed_packages >"$packages_before"
if grep -qx quorvel "$packages_before"; then
  fail "quorvel is installed already; remove it first (apt-get purge quorvel)"
fi
apt-get install -s -o DPkg::Lock::Timeout=300 "$deb" 2>/dev/null |
  awk '$1 == "Inst" { print $2 }' | sort >"$brought"
grep -qx quorvel "$brought" || fail "apt-get would not install $deb"
installed=yes
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=300 \
  "$deb" >/dev/null
[[ $(command -v quorvel) == /usr/bin/quorvel ]] || fail "quorvel is not on the PATH"
quorvel --version
[[ $(man -w quorvel) == /usr/share/man/man1/quorvel.1.gz ]] || fail "man quorvel finds no page"
(cd "$scratch" && quorvel --script "$top/examples/tour.script" >"$transcript") ||
  fail "the installed quorvel failed on the tour script"
diff -u "$top/examples/tour.transcript" "$transcript" || fail "the installed quorvel's tour differs"
echo "quorvel from the PATH: the tour's transcript matches"
