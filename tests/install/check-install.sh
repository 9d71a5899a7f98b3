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
for f in bin/pastrel lib/pastrel/pastrel lib/pastrel/pastrel-keeper lib/pastrel/pastrel-wl-keeper lib/pastrel/pastrel-help lib/pastrel/PT32.HLP lib/pastrel/PT32.qch \
         lib/pastrel/tabctl32.ocx lib/pastrel/pastrel-sound.so lib/pastrel/pastrel-print.so lib/pastrel/media/chord.wav lib/pastrel/media/tada.wav \
         lib/pastrel/pastrel.installed \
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
for f in ./usr/bin/pastrel ./usr/lib/pastrel/pastrel ./usr/lib/pastrel/pastrel-keeper ./usr/lib/pastrel/pastrel-wl-keeper ./usr/lib/pastrel/pastrel.installed ./usr/lib/pastrel/pastrel-sound.so ./usr/lib/pastrel/pastrel-print.so ./usr/lib/pastrel/PT32.HLP \
         ./usr/share/applications/pastrel.desktop \
         ./usr/share/icons/hicolor/256x256/apps/pastrel.png; do
  grep -q " $f\$" <<<"$contents" || fail "package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6help6 qt6-qpa-plugins qt6-wayland libwayland-client0 fonts-ipafont-gothic; do
  grep -q "$d" <<<"$depends" || fail "package does not depend on $d: $depends"
done

# The package in a throw-away root whose package list is this machine's, so its dependencies
# are checked against what is really installed here; then started from its menu entry's Exec
# line, and removed without leaving a file behind.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
touch "$root/var/lib/dpkg/available"
dpkg=(dpkg --root="$root" --log=/dev/null --force-script-chrootless)
[[ $(id -u) -eq 0 ]] || dpkg+=(--force-not-root)
"${dpkg[@]}" -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "package does not install"; }
[[ $("${dpkg[@]}" -s pastrel 2>/dev/null | sed -n 's/^Status: //p') == "install ok installed" ]] || fail "package not installed"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/pastrel.desktop")
home=$work/home
mkdir -p "$home"
runtime=$work/runtime
mkdir -m 700 "$runtime"
env -i PATH="$root/usr/bin:/usr/bin:/bin" HOME="$home" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen \
  $exec_line >"$work/run.log" 2>&1 &
pid=$!
# Up when it has made its per-user folders and its window is loaded (from then on it catches
# SIGTERM, bit 15 of its caught signals); then asked to end as a logout would.
catches_term() { local m; m=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null) && (( 0x${m:-0} & 0x4000 )); }
for _ in $(seq 300); do
  [[ -d $home/.local/share/Pastrel/Pastrel ]] && catches_term && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -TERM $pid 2>/dev/null || true
wait $pid && rc=0 || rc=$?
[[ $rc -eq 0 ]] || { cat "$work/run.log" >&2; fail "installed program did not start and end cleanly (exit $rc)"; }
[[ -f $home/.config/Pastrel/Pastrel.ini ]] || fail "installed program kept no settings"
# Its memories go to the user's data folder, made for that user alone, even though root may
# write into the program folder.
[[ $(stat -c %a "$home/.local/share/Pastrel/Pastrel" 2>/dev/null) == 700 ]] \
  || fail "installed program made no private memory folder: $(stat -c '%a %n' "$home/.local/share/Pastrel/Pastrel" 2>&1)"
"${dpkg[@]}" --purge pastrel >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "package does not remove"; }
left=$(cd "$root" && find . -path ./var -prune -o \( -type f -o -type l \) -print)
[[ -z $left ]] || fail "files left after removal: $left"
echo "install and package complete"
