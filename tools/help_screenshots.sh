#!/usr/bin/env bash
# Takes the help file's pictures from the running program: starts a virtual display with a
# window manager, so that the windows are drawn with their frames as a user sees them, and runs
# vlmhelpshots there. Without Xvfb and openbox (or when they fail) the pictures are drawn
# offscreen, without frames.
# Usage: tools/help_screenshots.sh <vlmhelpshots> <output folder> <schema.sql> <seed.sql>
set -uo pipefail
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
mkdir -p "$2"
shots="$(abs "$1")"; out="$(abs "$2")"; schema="$(abs "$3")"; seed="$(abs "$4")"
export VLM_DATABASE_PASSWORD="${VLM_DATABASE_PASSWORD:-}"
# A sanitizer build reports the toolkit's memory kept until exit; that is not ours to judge here.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

if command -v xvfb-run >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1; then
  if xvfb-run -a -s "-screen 0 1366x768x24" sh -c '
      openbox >/dev/null 2>&1 &
      wm=$!
      sleep 1
      QT_QPA_PLATFORM=xcb "$0" "$1" "$2" "$3"
      status=$?
      kill $wm 2>/dev/null
      exit $status' "$shots" "$out" "$schema" "$seed"; then
    exit 0
  fi
  echo "help_screenshots: the virtual display failed; drawing the windows offscreen" >&2
else
  echo "help_screenshots: no Xvfb or openbox; drawing the windows offscreen" >&2
fi
QT_QPA_PLATFORM=offscreen "$shots" "$out" "$schema" "$seed"
