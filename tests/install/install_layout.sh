#!/usr/bin/env bash
# Installs the build tree BUILD_DIR into PREFIX (emptied first) and checks what lands there:
# the program, its desktop files and documents in the GNU layout, and nothing that only the
# tests, the benchmarks or the Debian package need.
#   install_layout.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1
prefix=$2
app=org.quorvel.Quorvel
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$prefix"
status=0
complain() {
  echo "install_layout: $*" >&2
  status=1
}

for path in bin/quorvel share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
  share/man/man1/quorvel.1.gz share/doc/quorvel/README.md share/doc/quorvel/copyright \
  share/doc/quorvel/changelog.gz share/doc/quorvel/docs/tty-driver.md \
  share/doc/quorvel/docs/screenshots/main-window.png share/doc/quorvel/examples/tour.script \
  share/icons/hicolor/{16x16,32x32,48x48,64x64}/apps/$app.png; do
  [[ -f $path ]] || complain "$path is not installed"
done
[[ $(ls bin) == quorvel ]] || complain "bin/ holds more than quorvel: $(ls bin | tr '\n' ' ')"
unwanted=$(find . -name '*.transcript' -o -name '*_test*' -o -name '*bench*' -o -path '*lintian*' \
  -o -name '*.d' -o -name '*.in' -o -name '*.py')
[[ -z $unwanted ]] || complain "installed but only for tests or packaging: $unwanted"
[[ $(bin/quorvel --version) == quorvel\ * ]] || complain "the installed quorvel has no --version"
# The page is the one --help makes: every option of --help is on it.
page=$(zcat share/man/man1/quorvel.1.gz)
while read -r option; do
  roff_option=${option//-/\\-}
  grep -qF -- "$roff_option" <<<"$page" || complain "the manual page lacks $option"
done < <(bin/quorvel --help | grep -oE '^  --[a-z]+' | tr -d ' ')
exit "$status"
