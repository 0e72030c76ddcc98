#!/usr/bin/env bash
# Installs the build tree BUILD_DIR into PREFIX (emptied first) and checks what lands there:
# the program and its window program, its desktop files and documents in the GNU layout, and
# nothing that only the tests, the benchmarks or the Debian package need. A build without the Qt
# front end (WITH_QT 0) has no desktop entry, icon, metadata or window program, since its window
# cannot open. CONFIGURED is the prefix the build was configured with (/usr/local by default),
# whose folders the manual page names: each file its FILES name is there in the install (PREFIX
# standing for CONFIGURED).
#   install_layout.sh BUILD_DIR PREFIX WITH_QT CONFIGURED
set -euo pipefail
build=$1
prefix=$2
with_qt=$3
configured=$4
app=org.quorvel.Quorvel
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$prefix"
status=0
complain() {
  echo "install_layout: $*" >&2
  status=1
}

desktop=("share/applications/$app.desktop" "share/metainfo/$app.metainfo.xml"
  share/icons/hicolor/{16x16,32x32,48x48,64x64}/apps/"$app.png")
for path in bin/quorvel share/man/man1/quorvel.1.gz share/doc/quorvel/README.md \
  share/doc/quorvel/copyright share/doc/quorvel/changelog.gz share/doc/quorvel/docs/tty-driver.md \
  share/doc/quorvel/docs/screenshots/main-window.png share/doc/quorvel/examples/tour.script; do
  [[ -f $path ]] || complain "$path is not installed"
done
for path in "${desktop[@]}"; do
  if [[ $with_qt == 1 && ! -f $path ]]; then
    complain "$path is not installed"
  elif [[ $with_qt == 0 && -e $path ]]; then
    complain "$path is installed by a build without the Qt front end"
  fi
done
# The menu entry's comment is the main window's title, as a headless run shows it.
if [[ $with_qt == 1 ]]; then
  title=$(printf 'close\n' | bin/quorvel --script - | sed -n 's/^window "\(.*\)"$/\1/p')
  comment=$(sed -n 's/^Comment=//p' share/applications/$app.desktop)
  [[ -n $title && $comment == "$title" ]] ||
    complain "the desktop entry's comment '$comment' is not the window title '$title'"
fi
[[ $(ls bin) == quorvel ]] || complain "bin/ holds more than quorvel: $(ls bin | tr '\n' ' ')"
# The window program lies where the installed quorvel looks for it, beside its own install and
# not in the build tree: without a display, quorvel answers with the Qt front end's message;
# with the installed window program moved away, it names the path it tried.
window=libexec/quorvel/quorvel-qt
no_display() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bin/quorvel 2>&1 || true
}
if [[ $with_qt == 1 ]]; then
  [[ -x $window ]] || complain "$window is not installed"
  [[ $(no_display) == "quorvel: no display: "* ]] ||
    complain "the installed quorvel did not reach its window program: $(no_display)"
  mv "$window" "$window.away"
  [[ $(no_display) == "quorvel: cannot start the window program $PWD/$window "* ]] ||
    complain "the installed quorvel looks for its window program elsewhere: $(no_display)"
  mv "$window.away" "$window"
elif [[ -e libexec/quorvel ]]; then
  complain "libexec/quorvel is installed by a build without the Qt front end"
fi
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
# Its FILES and EXAMPLES name the folders of this install, not those of another prefix (the
# lock files of serial devices are the system's, named with .IR).
docdir=$configured/share/doc/quorvel
grep -qF -- "\\-\\-script $docdir/examples/tour.script" <<<"$page" ||
  complain "the manual page's examples do not run $docdir/examples/tour.script"
while read -r named; do
  [[ $with_qt == 1 || ! $named =~ /(applications|icons|metainfo)/|/quorvel-qt$ ]] || continue
  if [[ $named != "$configured"/* ]]; then
    complain "the manual page names $named, outside the prefix $configured"
  elif ! compgen -G "$prefix/${named#"$configured"/}" >/dev/null; then
    complain "the manual page names $named, which the install does not hold"
  fi
done < <(sed -n '/^\.SH FILES/,/^\.SH /s/^\.I \(\/.*\)$/\1/p' <<<"$page")
exit "$status"
