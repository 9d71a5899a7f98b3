#!/usr/bin/env bash
# Installs the build into a temporary prefix and a Debian package, and checks both hold a
# complete program folder, a launcher that finds it, a valid menu entry and the icons.
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/pastrel lib/pastrel/pastrel lib/pastrel/pastrel-help lib/pastrel/PT32.HLP lib/pastrel/PT32.qch \
         lib/pastrel/tabctl32.ocx lib/pastrel/media/chord.wav lib/pastrel/media/tada.wav \
         share/applications/pastrel.desktop share/icons/hicolor/256x256/apps/pastrel.png \
         share/icons/hicolor/16x16/apps/pastrel.png share/icons/hicolor/48x48/apps/pastrel.png; do
  [[ -e $prefix/$f ]] || fail "missing $f"
done
[[ -x $prefix/bin/pastrel && -x $prefix/lib/pastrel/pastrel ]] || fail "not executable"
desktop-file-validate "$prefix/share/applications/pastrel.desktop" || fail "menu entry does not validate"
grep -qx 'Exec=pastrel' "$prefix/share/applications/pastrel.desktop" || fail "menu entry does not start pastrel"
# The launcher finds the program folder from wherever it is linked.
ln -s "$prefix/bin/pastrel" "$work/elsewhere"
target=$(sed -n 's/^exec "\$here\/\(.*\)" "\$@"$/\1/p' "$prefix/bin/pastrel")
[[ -x "$(dirname "$(readlink -f "$work/elsewhere")")/$target" ]] || fail "launcher does not reach the program"

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/deb/pastrel_*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/pastrel ./usr/lib/pastrel/pastrel ./usr/lib/pastrel/PT32.HLP ./usr/share/applications/pastrel.desktop \
         ./usr/share/icons/hicolor/256x256/apps/pastrel.png; do
  grep -q " $f\$" <<<"$contents" || fail "package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6help6 qt6-qpa-plugins fonts-ipafont-gothic; do
  grep -q "$d" <<<"$depends" || fail "package does not depend on $d: $depends"
done
echo "install and package complete"
