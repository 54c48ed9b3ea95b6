#!/usr/bin/env bash
# Builds the Debian package of the program (build/package/afdatalogger_*.deb).
# Install it with: sudo apt install ./build/package/afdatalogger_<version>_<arch>.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
cpack --config "$root/build/CPackConfig.cmake" -G DEB -B "$root/build/package" >/dev/null
ls "$root"/build/package/*.deb
