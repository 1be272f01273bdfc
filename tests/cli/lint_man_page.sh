#!/bin/sh
# The manual page renders without a single warning: mandoc's lint (style level) and groff with
# all warnings on, each that is installed; at least one must be.
page="$1"
ran=0
status=0
if command -v mandoc >/dev/null 2>&1; then
  ran=1
  out="$(mandoc -T lint -W style "$page" 2>&1)" || status=1
  [ -z "$out" ] || { echo "mandoc -T lint:"; echo "$out"; status=1; }
fi
if command -v groff >/dev/null 2>&1; then
  ran=1
  out="$(groff -ww -z -man "$page" 2>&1)" || status=1
  [ -z "$out" ] || { echo "groff -ww -z -man:"; echo "$out"; status=1; }
fi
if [ "$ran" = 0 ]; then
  echo "neither mandoc nor groff is installed (tools/setup.sh installs them)"
  exit 1
fi
for section in NAME SYNOPSIS DESCRIPTION KEYS DRIVES ENVIRONMENT FILES \
  COMMANDS '"DIFFERENCES FROM DOS"' '"EXIT STATUS"' BUGS COPYRIGHT; do
  grep -qx ".SH $section" "$page" || { echo "section $section missing"; status=1; }
done
exit $status
