#!/usr/bin/env bash
# Checks the Debian package that scripts/package made: the files a desktop
# and a terminal user expect are in it, its metainfo and desktop entry are
# valid, its dependencies came from dpkg-shlibdeps, the programs unpacked
# into a scratch root run, and lintian (where installed) finds nothing to
# warn about.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(quillmoor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb="$root/build/package/quillmoor_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no package $deb" >&2; exit 1; }

failures=0
fail() { echo "package: $*" >&2; failures=$((failures + 1)); }

metainfo=invalid.quillmoor.quillmoor.metainfo.xml
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in \
  ./usr/bin/quillmoor \
  ./usr/bin/quillmoor-cli \
  ./usr/share/applications/quillmoor.desktop \
  ./usr/share/icons/hicolor/scalable/apps/quillmoor.svg \
  ./usr/share/metainfo/$metainfo \
  ./usr/share/man/man1/quillmoor.1.gz \
  ./usr/share/man/man1/quillmoor-cli.1.gz \
  ./usr/share/doc/quillmoor/copyright \
  ./usr/share/doc/quillmoor/changelog.gz \
  ./usr/share/doc/quillmoor/help/index.html \
  ./usr/lib/systemd/user/quillmoor-watch.service \
  ./usr/lib/systemd/user/quillmoor-watch.timer; do
  grep -qx -- "$file" <<<"$contents" || fail "missing $file"
done
# The daily watch is the reader's to enable: nothing wants the timer yet.
grep -q -- '\.wants/' <<<"$contents" && fail "the package enables a unit"
# Nothing of the tests or the build comes along.
grep -q -- '/test_\|/bench_\|/fuzz_' <<<"$contents" && fail "test programs in the package"

depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libqt6core6 libcurl4 libc6 libqt6sql6-sqlite; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
appstreamcli validate --no-net "$scratch/usr/share/metainfo/$metainfo" >/dev/null \
  || fail "metainfo does not validate"
desktop-file-validate "$scratch/usr/share/applications/quillmoor.desktop" \
  || fail "desktop entry does not validate"
# Nothing installed gives a place the project does not have as its own,
# compressed or not.
find "$scratch" -type f -exec zgrep -l 'example\.org' {} + \
  && fail "example.org in the installed files"
[ "$("$scratch/usr/bin/quillmoor-cli" --version)" = "quillmoor-cli $version" ] || fail "quillmoor-cli --version"
# The unpacked window program finds every library it links.
ldd "$scratch/usr/bin/quillmoor" | grep -q "not found" && fail "quillmoor misses a library"
# The version is written by hand in the manual pages and the metainfo's
# newest release: they must follow the project's.
for page in quillmoor.1 quillmoor-cli.1; do
  zgrep -q "\"Quillmoor $version\"" "$scratch/usr/share/man/man1/$page.gz" || fail "$page does not name version $version"
done
grep -m1 '<release ' "$scratch/usr/share/metainfo/$metainfo" \
  | grep -q "version=\"$version\"" || fail "the metainfo's newest release is not $version"
newest=$(zcat "$scratch/usr/share/doc/quillmoor/changelog.gz" | sed -n 1p)
[[ "$newest" == "quillmoor ($version) "* ]] || fail "the changelog's newest entry is not $version: $newest"
man -l "$scratch/usr/share/man/man1/quillmoor-cli.1.gz" 2>/dev/null | grep -q -- "--no-cache" \
  || fail "the manual page of quillmoor-cli does not render"

# Programs that read what servers send get every protection. Lintian calls
# a missing BIND_NOW mere information; it cannot tell whether fortification
# was on in a program none of whose calls could be fortified, so the command
# line's fortified printing stands witness for both (they are built with the
# same flags), and the stack protector is looked for in each.
if command -v lintian >/dev/null; then
  findings=$(lintian --display-info --fail-on none "$deb" 2>/dev/null)
  grep -E '^(E|W): |hardening-no-bindnow' <<<"$findings" && fail "lintian finds fault with the package"
else
  echo "package: lintian is not installed, the package's form is not checked" >&2
fi
nm -D "$scratch/usr/bin/quillmoor-cli" | grep ' U __fprintf_chk@' >/dev/null || fail "built without _FORTIFY_SOURCE"
for program in quillmoor quillmoor-cli; do
  nm -D "$scratch/usr/bin/$program" | grep ' U __stack_chk_fail@' >/dev/null \
    || fail "$program is built without the stack protector"
done

[ "$failures" -eq 0 ] && echo "package: $deb is complete"
exit "$failures"
