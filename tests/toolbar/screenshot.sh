#!/bin/sh
# Draws the toolbar in its states into toolbar.png and an enlarged toolbar-x4.png, to look at
# the pictures. Usage: screenshot.sh BUILD_DIR [OUT_DIR]. Runs offscreen unless DISPLAY is set
# and QT_QPA_PLATFORM is not.
set -e
build=${1:?usage: screenshot.sh BUILD_DIR [OUT_DIR]}
out=${2:-.}
cmake --build "$build" --target toolbar_screenshot
if [ -z "$DISPLAY" ] && [ -z "$QT_QPA_PLATFORM" ]; then
    export QT_QPA_PLATFORM=offscreen
fi
"$build/bin/toolbar_screenshot" "$out/toolbar.png"
convert "$out/toolbar.png" -scale 400% "$out/toolbar-x4.png"
echo "$out/toolbar.png $out/toolbar-x4.png"
