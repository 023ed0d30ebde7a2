#!/usr/bin/env bash
# scripts/setup run by a user who is not root and has no sudo: it must name
# what is missing and the command root runs to add it, and touch nothing.
# The machine is left alone: id, dpkg-query and apt-get are stand-ins on a
# PATH without sudo.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT

cat >"$bin/id" <<'SH'
#!/bin/sh
echo 1000
SH
# Every package is installed but lintian.
cat >"$bin/dpkg-query" <<'SH'
#!/bin/sh
for package; do :; done
[ "$package" = lintian ] && exit 1
printf 'install ok installed'
SH
cat >"$bin/apt-get" <<SH
#!/bin/sh
touch "$bin/apt-get-was-run"
SH
chmod +x "$bin/id" "$bin/dpkg-query" "$bin/apt-get"
ln -s "$(command -v grep)" "$bin/grep"

status=0
messages=$(PATH=$bin /bin/bash "$root/scripts/setup" 2>&1) || status=$?

failures=0
fail() { echo "setup: $*" >&2; failures=$((failures + 1)); }
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
grep -qx 'scripts/setup: these Debian packages are missing: lintian' <<<"$messages" \
  || fail "does not name the missing package alone"
grep -qx "  su -c 'apt-get update && apt-get install --no-install-recommends lintian'" <<<"$messages" \
  || fail "does not give root's command"
[ ! -e "$bin/apt-get-was-run" ] || fail "ran apt-get without being root"
[ "$failures" -eq 0 ] || { printf '%s\n' "$messages" >&2; exit 1; }
echo "setup: a user without root is told what to install"
