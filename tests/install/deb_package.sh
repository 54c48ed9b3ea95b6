#!/usr/bin/env bash
# Builds the Debian package from a configured build folder into a temporary
# folder and checks what it holds: the program and its desktop files, Qt 6
# found as a dependency, no maintainer scripts, the copyright, a changelog of
# the package's version and a manual page of every option; then lintian, whose
# every error and warning fails the test.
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
  ./usr/share/AFDataLogger/Text/AFHelp.txt \
  ./usr/share/doc/afdatalogger/copyright \
  ./usr/share/doc/afdatalogger/changelog.Debian.gz \
  ./usr/share/man/man1/AFDataLogger.1.gz; do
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

# The changelog's latest entry is this very package.
version=$(dpkg-deb -f "$deb" Version)
gzip -dc "$out/unpacked/usr/share/doc/afdatalogger/changelog.Debian.gz" >"$out/changelog"
logged=$(dpkg-parsechangelog -l "$out/changelog" -S Version)
[ "$logged" = "$version" ] || fail "the changelog is of version $logged, the package of $version"
logged=$(dpkg-parsechangelog -l "$out/changelog" -S Source)
[ "$logged" = "$(dpkg-deb -f "$deb" Package)" ] || fail "the changelog is of package $logged"
echo "-- changelog: $version"

# The manual page documents every option the packaged program knows.
manual=$(gzip -dc "$out/unpacked/usr/share/man/man1/AFDataLogger.1.gz" | sed 's/\\-/-/g')
grep -q '^AFDataLogger - ' <<<"$manual" || fail "the manual page's NAME line is missing"
options=$("$out/unpacked/usr/bin/AFDataLogger" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ "$(wc -l <<<"$options")" -ge 5 ] || fail "the packaged program's --help lists too few options: $options"
for option in $options; do
  grep -qF -- "$option" <<<"$manual" || fail "the manual page lacks $option"
done
echo "-- manual page: $(wc -l <<<"$options") options"

# Lintian with Debian's profile; information tags are shown and allowed. Run as
# root it warns about that, so then it runs as user nobody on a copy of its own.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  install -d -o 65534 -g 65534 "$out/lintian"
  install -m 644 "$deb" "$out/lintian/"
  chmod 755 "$out"
  deb="$out/lintian/$(basename "$deb")"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$out/lintian" TMPDIR="$out/lintian")
fi
status=0
"${as_user[@]}" lintian --display-info --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1 || status=$?
sed 's/^/   lintian: /' "$out/lintian.log"
[ "$status" -eq 0 ] || fail "lintian failed (exit $status)"
! grep -qvE '^[IN]: ' "$out/lintian.log" || fail "lintian reported more than information tags"
echo "1 passed, 0 failed"
