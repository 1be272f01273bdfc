#!/usr/bin/env bash
# Installs the Debian packages that building vdx needs, when they are missing; with --test also
# those the tests need (tmux, the manual page's lint, the Debian packaging tools); with --fuzz
# clang and its libFuzzer runtime for fuzz/run.sh. Says what it does. As root it runs apt-get
# itself; otherwise through sudo, which asks for a password when there is a terminal to ask on.
#   tools/setup.sh [--test] [--fuzz]
set -euo pipefail
say() { echo "setup: $*"; }
# The build: compiler, cmake and ninja, and the libraries (GoogleTest is found at configure).
wanted=(g++ cmake ninja-build pkgconf libncurses-dev libvterm-dev libgtest-dev)
for mode in "$@"; do
  case "$mode" in
    --test)
      # End-to-end tests in tmux, the manual page's lint (mandoc, groff) and the Debian package
      # (dpkg-buildpackage, dh, lintian; file for dpkg-shlibdeps).
      wanted+=(tmux python3 mandoc groff-base build-essential dpkg-dev file debhelper lintian
        fakeroot vttest locales)
      # vttest: the terminal test suite run inside the prompt; locales: a test makes a Latin-1
      # locale of its own from them.
      ;;
    --fuzz | fuzz)
      # fuzz/run.sh builds with clang's libFuzzer.
      wanted+=(clang libclang-rt-dev)
      ;;
    *)
      echo "usage: tools/setup.sh [--test] [--fuzz]" >&2
      exit 2
      ;;
  esac
done
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
need=()
for pkg in "${wanted[@]}"; do
  have "$pkg" || need+=("$pkg")
done
if [ ${#need[@]} -eq 0 ]; then
  say "the Debian packages needed are installed"
  exit 0
fi
say "missing Debian packages: ${need[*]}"
if [ "$(id -u)" = 0 ]; then
  as_root=()
elif ! command -v sudo >/dev/null; then
  echo "setup: sudo is not installed; as root, run: apt-get install ${need[*]}" >&2
  exit 1
elif sudo -n true 2>/dev/null; then
  as_root=(sudo)
elif (: </dev/tty) 2>/dev/null; then  # sudo reads the password from the terminal
  say "sudo asks for your password to install them"
  sudo -v || { echo "setup: sudo refused; install them yourself: ${need[*]}" >&2; exit 1; }
  as_root=(sudo)
else
  echo "setup: no terminal to ask for a sudo password; install them first:" \
    "sudo apt-get install ${need[*]}" >&2
  exit 1
fi
say "apt-get update"
"${as_root[@]}" apt-get update -qq
say "apt-get install ${need[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
say "installed: ${need[*]}"
