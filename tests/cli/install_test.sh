#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed vdx; then builds the Debian
# package and checks its files and dependencies.
#   install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
tmp="$(mktemp -d /tmp/vdx-install-test.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/usr" >/dev/null
[ -x "$tmp/usr/bin/vdx" ] || fail "bin/vdx not installed"
[ -f "$tmp/usr/share/man/man1/vdx.1" ] || fail "share/man/man1/vdx.1 not installed"
[ -f "$tmp/usr/share/doc/verdax/README.md" ] || fail "share/doc/verdax/README.md not installed"

version="$("$tmp/usr/bin/vdx" --version </dev/null)" || fail "installed vdx --version failed"
[[ "$version" =~ ^vdx\ \(VERDAX\)\ ([0-9]+\.[0-9]+\.[0-9]+)$ ]] || fail "version: '$version'"
number="${BASH_REMATCH[1]}"
grep -q "^\.TH VDX 1 .*\"VERDAX $number\"" "$tmp/usr/share/man/man1/vdx.1" ||
  fail "the manual page is not of version $number"
# The installed program points at the installed README.
"$tmp/usr/bin/vdx" --help </dev/null | grep -qF "README: $tmp/usr/share/doc/verdax/README.md" ||
  fail "--help of the installed vdx does not name its README"
echo "installed into $tmp/usr: $version"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack -G DEB failed"; }
deb="$(ls "$tmp"/pkg/*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "$(basename "$deb"): Depends: $depends"
for lib in libncursesw6 libvterm0; do
  [[ ", $depends," == *", $lib"[\ ,]* ]] || fail "the package does not depend on $lib"
done
contents="$(dpkg-deb -c "$deb")"
for f in ./usr/bin/vdx ./usr/share/man/man1/vdx.1 ./usr/share/doc/verdax/README.md; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
mkdir "$tmp/unpacked"
dpkg-deb -x "$deb" "$tmp/unpacked"
"$tmp/unpacked/usr/bin/vdx" --version </dev/null | grep -qx "$version" ||
  fail "the packaged vdx does not print '$version'"
