#!/usr/bin/env bash
# Checks the Debian package with dpkg's own tools: the program, its menu entry, icon and
# metainfo are in it, the menu entry and metainfo validate, and the relations are declared.
# Argument: a .deb, or a build folder whose package is made first (uncompressed, to be quick).
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

deb=$1
if [ -d "$deb" ]; then
  cpack --config "$deb/CPackConfig.cmake" -G DEB -B "$work/out" \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=none > "$work/cpack.log" || { cat "$work/cpack.log"; exit 1; }
  deb=$(ls "$work"/out/kwquery_*.deb)
fi

fail() { echo "FAIL: $*" >&2; exit 1; }

contents=$(dpkg-deb -c "$deb")
echo "$contents"
app=org.kwquery.kwquery
for path in ./usr/bin/kwquery ./usr/share/applications/$app.desktop \
            ./usr/share/icons/hicolor/scalable/apps/$app.svg ./usr/share/metainfo/$app.metainfo.xml; do
  grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done
grep -q '^-rwxr-xr-x .* ./usr/bin/kwquery$' <<<"$contents" || fail "kwquery is not executable"

dpkg-deb -I "$deb" control
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "no library dependencies from dpkg-shlibdeps"
grep -q 'fcitx5-frontend-qt6' <<<"$recommends" || fail "the fcitx5 front end is not recommended"
grep -q 'python3-jieba' <<<"$depends, $recommends" || fail "the word dictionary is not named"

dpkg-deb -x "$deb" "$work/root"
file -b "$work/root/usr/bin/kwquery" | grep -q '^ELF 64-bit' || fail "kwquery is not a program"
desktop-file-validate "$work/root/usr/share/applications/$app.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app.metainfo.xml"
echo "package ok: $deb"
