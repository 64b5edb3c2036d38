#!/usr/bin/env bash
# scripts/check-package.sh [build-dir]: makes the Debian package of a built
# tree (default build/release), unpacks it into a scratch folder and checks
# that it holds everything an installation needs and that the unpacked
# programs start.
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
for picture in "$root"/resources/*.png; do
  need "usr/share/metrolog/resources/$(basename "$picture")"
done
[ "$missing" -eq 0 ] || exit 1

for program in metrolog metrolog-cli; do
  said=$(QT_QPA_PLATFORM=offscreen "$scratch/usr/bin/$program" --version 2>/dev/null)
  case "$said" in
    *" $version") ;;
    *) echo "unpacked $program --version said \"$said\", expected version $version" >&2; exit 1 ;;
  esac
done
echo "$(basename "$deb"): complete"
