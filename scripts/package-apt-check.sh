#!/usr/bin/env bash
# The apt half of scripts/check-package.sh, run as root in a throwaway root
# (scripts/overlay-root.sh), never on the machine itself:
#   package-apt-check.sh PACKAGE.deb TOUR.script TOUR.transcript
# Installs the package with apt as a user would, runs quorvel from the PATH, and purges exactly
# what the install brought, checking that nothing of it is left and that every package installed
# before still is. A quorvel installed already (as for anyone who followed the README's
# "Installing") is purged first, here only.
set -euo pipefail
deb=$1
tour=$2
tour_transcript=$3
app=org.quorvel.Quorvel
export DEBIAN_FRONTEND=noninteractive
scratch=$(mktemp -d)
cd "$scratch"

fail() {
  echo "check-package: $*" >&2
  exit 1
}
installed_packages() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}

if installed_packages | grep -qx quorvel; then
  echo "quorvel $(dpkg-query -W -f='${Version}' quorvel) is installed on this machine: purged in the throwaway root first"
  apt-get purge -y -qq quorvel >/dev/null
fi
installed_packages >packages-before
apt-get install -s "$deb" 2>/dev/null | awk '$1 == "Inst" { print $2 }' | sort >brought
grep -qx quorvel brought || fail "apt-get would not install $deb"

echo "== apt-get install $(basename "$deb")"
apt-get install -y -qq "$deb" >/dev/null
[[ $(command -v quorvel) == /usr/bin/quorvel ]] || fail "quorvel is not on the PATH"
quorvel --version
[[ $(man -w quorvel) == /usr/share/man/man1/quorvel.1.gz ]] || fail "man quorvel finds no page"
# The page's example runs the tour where the package put it.
zcat /usr/share/man/man1/quorvel.1.gz | grep -qF -- '\-\-script /usr/share/doc/quorvel/examples/tour.script' ||
  fail "the manual page's examples do not name /usr/share/doc/quorvel/examples/tour.script"
[[ -f /usr/share/doc/quorvel/examples/tour.script ]] || fail "the package has no tour.script"
quorvel --script "$tour" >tour.out || fail "the installed quorvel failed on the tour script"
diff -u "$tour_transcript" tour.out || fail "the installed quorvel's tour differs"
echo "quorvel from the PATH: the tour's transcript matches"

echo "== apt-get purge, of what the install brought"
# shellcheck disable=SC2046
apt-get purge -y -qq $(cat brought) >/dev/null
now=$(installed_packages)
if comm -12 brought <(echo "$now") | grep .; then
  fail "still installed after the removal (above)"
fi
if comm -23 packages-before <(echo "$now") | grep .; then
  fail "packages that were installed before are gone (above)"
fi
for path in /usr/bin/quorvel "/usr/share/applications/$app.desktop" \
  /usr/share/man/man1/quorvel.1.gz /usr/share/doc/quorvel \
  "/usr/share/metainfo/$app.metainfo.xml" /usr/share/icons/hicolor/*/apps/"$app.png"; do
  [[ ! -e $path ]] || fail "$path is left behind"
done
echo "removed: $(tr '\n' ' ' <brought)"
