#!/usr/bin/env bash
# Builds the Debian package from a configured build folder into a temporary
# folder and checks what it holds: the program and its desktop files, Qt 6
# found as a dependency, and no maintainer scripts.
# Usage: deb_package.sh BUILD-DIR APP-ID
set -euo pipefail
build="$1"
id="$2"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  fail "cpack did not build the package"
fi
deb=$(ls "$out"/*.deb)
echo "-- built $(basename "$deb")"
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
for file in \
  ./usr/bin/AFDataLogger \
  "./usr/share/applications/$id.desktop" \
  "./usr/share/metainfo/$id.metainfo.xml" \
  "./usr/share/mime/packages/$id.xml" \
  "./usr/share/icons/hicolor/48x48/apps/$id.png" \
  "./usr/share/icons/hicolor/256x256/apps/$id.png" \
  "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
  ./usr/share/AFDataLogger/Text/AFHelp.txt; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "-- Depends: $depends"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6printsupport6 libc6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends does not name $library"
done
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "control members: $control"
dpkg-deb -x "$deb" "$out/unpacked"
kind=$(file -b "$out/unpacked/usr/bin/AFDataLogger")
grep -q "ELF.*executable, .*, stripped" <<<"$kind" || fail "the packaged program: $kind"
echo "1 passed, 0 failed"
