#!/usr/bin/env bash
# Takes the help file's pictures from the running program: runs vlmhelpshots on a virtual
# display with a window manager (tools/shot_display.sh). Without Xvfb and openbox (or when they
# fail) the pictures are drawn offscreen, without frames.
# Usage: tools/help_screenshots.sh <vlmhelpshots> <output folder> <schema.sql> <seed.sql>
set -uo pipefail
. "$(dirname "$0")/shot_display.sh"
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
mkdir -p "$2"
shots="$(abs "$1")"; out="$(abs "$2")"; schema="$(abs "$3")"; seed="$(abs "$4")"

if have_virtual_display; then
  if on_virtual_display 1366x768 1 "$shots" "$out" "$schema" "$seed"; then
    exit 0
  fi
  echo "help_screenshots: the virtual display failed; drawing the windows offscreen" >&2
else
  echo "help_screenshots: no Xvfb or openbox; drawing the windows offscreen" >&2
fi
QT_QPA_PLATFORM=offscreen "$shots" "$out" "$schema" "$seed"
