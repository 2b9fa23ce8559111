#!/usr/bin/env bash
# Pictures of the main window, the card editor, the image viewer, the search windows, a message
# box and a file dialog on a 1366 x 768 virtual display with a window manager, with cards and
# with an empty card collection, to look at after every change to their layout.
# Usage: tools/ux_screenshots.sh <build folder> <output folder> [scale factor]
# A scale factor of 2 shows the windows as on a high-density screen (at 2732 x 1536).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/tools/shot_display.sh"
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
scale="${3:-1}"
have_virtual_display || { echo "ux_screenshots: needs xvfb-run and openbox" >&2; exit 1; }
# Both runs on one display: with cards, then with none.
on_virtual_display "$((1366 * scale))x$((768 * scale))" "$scale" sh -c '"$0" "$@" && "$0" "$@" empty' \
  "$build/tools/vlmuxshots" "$out" "$here/resources/database/schema.sql" "$here/resources/database/seed.sql"
