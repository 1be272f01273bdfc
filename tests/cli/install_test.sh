#!/usr/bin/env bash
# Installs the build into a temporary prefix with `cmake --install` and runs the installed vdx:
# the files are where the README says, the version and the manual page agree, and the installed
# program's help names its installed README. (The Debian package: package_test.sh.)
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
version="$(head -n 1 <<<"$version")"
[[ "$version" =~ ^vdx\ \(VERDAX\)\ ([0-9]+\.[0-9]+\.[0-9]+)$ ]] || fail "version: '$version'"
number="${BASH_REMATCH[1]}"
grep -q "^\.TH VDX 1 .*\"VERDAX $number\"" "$tmp/usr/share/man/man1/vdx.1" ||
  fail "the manual page is not of version $number"
# The installed program points at the installed README, also when it is compressed, as in the
# Debian package.
help="$("$tmp/usr/bin/vdx" --help </dev/null)"
grep -qxF "README: $tmp/usr/share/doc/verdax/README.md" <<<"$help" ||
  fail "--help of the installed vdx does not name its README"
gzip -9n "$tmp/usr/share/doc/verdax/README.md"
help="$("$tmp/usr/bin/vdx" --help </dev/null)"
grep -qxF "README: $tmp/usr/share/doc/verdax/README.md.gz" <<<"$help" ||
  fail "--help of the installed vdx does not name its compressed README"
echo "installed into $tmp/usr: $version"
