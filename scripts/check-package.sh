#!/usr/bin/env bash
# scripts/check-package.sh [build-dir]: makes the Debian package of a built
# tree (default build/release), unpacks it into a scratch folder and checks
# that it holds everything an installation needs, that the unpacked programs
# start and carry the hardening of a Debian build (configure the tree with
# -DMETROLOG_HARDENING=ON), and that lintian and desktop-file-validate find
# nothing to say about it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)

rm -f "$build"/metrolog_*.deb
if ! made=$(cd "$build" && cpack -G DEB 2>&1); then
  echo "$made" >&2
  exit 1
fi
deb=$(ls "$build"/metrolog_*.deb)
version=$(dpkg-deb -f "$deb" Version)
expected="$build/metrolog_${version}_$(dpkg --print-architecture).deb"
if [ "$deb" != "$expected" ]; then
  echo "package is $deb, expected $expected" >&2
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"

missing=0
need() {
  if [ ! -s "$scratch/$1" ]; then
    echo "missing in $(basename "$deb"): /$1" >&2
    missing=1
  fi
}
need usr/bin/metrolog
need usr/bin/metrolog-cli
need usr/share/applications/metrolog.desktop
need usr/share/icons/hicolor/64x64/apps/metrolog.png
need usr/lib/udev/rules.d/70-metrolog.rules
need usr/share/man/man1/metrolog.1.gz
need usr/share/man/man1/metrolog-cli.1.gz
need usr/share/doc/metrolog/copyright
need usr/share/doc/metrolog/changelog.Debian.gz
for picture in "$root"/resources/*.png; do
  need "usr/share/metrolog/resources/$(basename "$picture")"
done
[ "$missing" -eq 0 ] || exit 1

for program in metrolog metrolog-cli; do
  said=$(QT_QPA_PLATFORM=offscreen "$scratch/usr/bin/$program" --version 2>/dev/null)
  case "$said" in
    *" ${version%-*}") ;;
    *) echo "unpacked $program --version said \"$said\", expected version ${version%-*}" >&2; exit 1 ;;
  esac
done
# Stack protector, fortified calls, position independence and relocations
# bound and made read-only at start, as readelf and nm see them.
for program in metrolog metrolog-cli; do
  file=$scratch/usr/bin/$program
  lacks=()
  # Read whole before grep looks, which stops at the first match.
  header=$(readelf -h "$file")
  segments=$(readelf -l "$file")
  dynamic=$(readelf -d "$file")
  symbols=$(nm -D "$file")
  grep -q 'Type:[[:space:]]*DYN' <<<"$header" || lacks+=(PIE)
  grep -q GNU_RELRO <<<"$segments" || lacks+=(RELRO)
  grep -Eq 'BIND_NOW|FLAGS.*[[:space:]]NOW' <<<"$dynamic" || lacks+=("immediate binding")
  grep -q '__stack_chk_fail' <<<"$symbols" || lacks+=("stack protector")
  grep -Eq '__[a-z_]+_chk(@|$)' <<<"$symbols" || lacks+=("fortified calls")
  if [ ${#lacks[@]} -gt 0 ]; then
    echo "unpacked $program lacks: ${lacks[*]} (build with -DMETROLOG_HARDENING=ON)" >&2
    exit 1
  fi
done

desktop-file-validate "$scratch/usr/share/applications/metrolog.desktop"
# Any tag of warning or error level fails the check. Run as root (as CI
# runs), lintian also warns about that on its error output, which is no tag.
lintian --tag-display-limit 0 --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)

echo "$(basename "$deb"): complete"
