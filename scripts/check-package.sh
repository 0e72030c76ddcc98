#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it as a user receives it:
#   lintian (no error or warning; what is overridden says why in packaging/lintian-overrides),
#   the desktop entry, the AppStream metadata, the manual page, the icons, the version;
#   unpacked into a scratch root: the installed quorvel runs an operator script there, with no
#   build tree on its search paths;
#   installed with apt in a throwaway root of its own (scripts/overlay-root.sh: a private mount
#   namespace over an overlay of the system), where quorvel runs from the PATH and the package is
#   removed again (scripts/package-apt-check.sh); the machine's packages are the same before and
#   after, also where quorvel is installed on it. Where no such root can be made, that step is
#   skipped with its reason.
#   scripts/check-package.sh [BUILD_DIR]        (default build-package)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deb=$("$top/scripts/package.sh" "${1:-"$top/build-package"}")
app=org.quorvel.Quorvel

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
installed_packages() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Version}\n' | awk '$1 == "ii"' | sort
}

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

echo "== apt-get install and purge, in a throwaway root"
installed_packages >"$scratch/machine-before"
apt_status=0
"$top/scripts/overlay-root.sh" --copy "$deb" --copy "$top/examples/tour.script" \
  --copy "$top/examples/tour.transcript" --copy "$top/scripts/package-apt-check.sh" -- \
  bash /tmp/overlay-root/package-apt-check.sh "/tmp/overlay-root/$(basename "$deb")" \
  /tmp/overlay-root/tour.script /tmp/overlay-root/tour.transcript || apt_status=$?
if ((apt_status == 125)); then
  echo "check-package: SKIPPED the install with apt and its removal: no throwaway root can be made here (the reason above)"
elif ((apt_status != 0)); then
  fail "the install with apt or its removal failed (above)"
fi
if ! diff -u "$scratch/machine-before" <(installed_packages); then
  fail "the machine's installed packages changed (above)"
fi
echo "the machine's installed packages are the same as before"
