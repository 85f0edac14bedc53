#!/usr/bin/env bash
# Builds the Debian package (tavel99_<version>_<arch>.deb) and checks it with lintian, which
# fails the build on an error and lists its warnings. Install it with
#   apt-get install ./<folder>/tavel99_*.deb
# TAVEL_BUILD_DIR   build directory (build); the package is built beside it, in <build dir>-deb
# TAVEL_DEB_DIR     the folder that receives the package (<build dir>-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
TAVEL_PACKAGES=deb bash scripts/setup.sh --install-only

BUILD_DIR="${TAVEL_BUILD_DIR:-build}"
OUT="${TAVEL_DEB_DIR:-${BUILD_DIR%/}-deb}"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd -P)"
VERSION="$(dpkg-parsechangelog -S Version)"
ARCH="$(dpkg-architecture -qDEB_HOST_ARCH)"

# The package's own build folder stays from one build to the next (-nc), so only what changed
# compiles again; debhelper's notes of the last build go, or it would skip this one.
rm -rf debian/.debhelper debian/tavel99 debian/debhelper-build-stamp debian/files debian/*.substvars debian/*.debhelper.log
rm -f "$OUT"/tavel99_* "$OUT"/tavel99-dbgsym_*
export TAVEL_DEB_BUILD_DIR="$OUT/obj" TAVEL_DEB_OUT="$OUT"
export DEB_BUILD_OPTIONS="noautodbgsym nocheck ${DEB_BUILD_OPTIONS:-}"
dpkg-buildpackage -b -us -uc -nc -j"$(nproc)" \
  --buildinfo-option=-u"$OUT" --changes-option=-u"$OUT" \
  --buildinfo-file="$OUT/tavel99_${VERSION}_${ARCH}.buildinfo" \
  --changes-file="$OUT/tavel99_${VERSION}_${ARCH}.changes"
rm -rf debian/.debhelper debian/tavel99 debian/debhelper-build-stamp debian/files debian/*.substvars debian/*.debhelper.log

DEB="$OUT/tavel99_${VERSION}_${ARCH}.deb"
[ -f "$DEB" ] || { echo "package: no $DEB after the build" >&2; exit 1; }
echo "package: checking $DEB with lintian"
lintian --fail-on error --display-level '>=warning' "$DEB"
echo "package: $DEB"
