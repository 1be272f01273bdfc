#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing; with
# "fuzz", also clang and its libFuzzer runtime for fuzz/run.sh.
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for pkg in g++ cmake ninja-build pkg-config libncurses-dev libvterm-dev libgtest-dev googletest tmux python3; do
  have "$pkg" || need+=("$pkg")
done
# The manual page's lint (mandoc, groff) and the Debian package (dpkg-shlibdeps, file).
for pkg in mandoc groff-base dpkg-dev file; do
  have "$pkg" || need+=("$pkg")
done
# The terminal test suite the end-to-end tests run inside the prompt, and the locale sources
# from which a test makes a Latin-1 locale of its own.
for pkg in vttest locales; do
  have "$pkg" || need+=("$pkg")
done
if [ "${1:-}" = fuzz ]; then
  for pkg in clang libclang-rt-dev; do
    have "$pkg" || need+=("$pkg")
  done
fi
[ ${#need[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
else
  echo "Please install these Debian packages first: ${need[*]}" >&2
  exit 1
fi
