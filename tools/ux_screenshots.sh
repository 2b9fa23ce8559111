#!/usr/bin/env bash
# Pictures of the main window, the card editor, the image viewer, the search windows, a message
# box and a file dialog on a 1366 x 768 virtual display with a window manager, with cards and
# with an empty card collection, to look at after every change to their layout.
# Usage: tools/ux_screenshots.sh <build folder> <output folder> [scale factor]
# A scale factor of 2 shows the windows as on a high-density screen (at 2732 x 1536).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
scale="${3:-1}"
width=$((1366 * scale)); height=$((768 * scale))
command -v xvfb-run >/dev/null && command -v openbox >/dev/null || {
  echo "ux_screenshots: needs xvfb-run and openbox" >&2; exit 1; }
export VLM_DATABASE_PASSWORD="${VLM_DATABASE_PASSWORD:-}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
xvfb-run -a -s "-screen 0 ${width}x${height}x24" sh -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$4"
  "$0" "$1" "$2" "$3" && "$0" "$1" "$2" "$3" empty
  status=$?
  kill $wm 2>/dev/null
  exit $status' "$build/tools/vlmuxshots" "$out" "$here/resources/database/schema.sql" \
  "$here/resources/database/seed.sql" "$scale"
