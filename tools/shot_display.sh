# Sourced by the picture scripts (help_screenshots.sh, ux_screenshots.sh): the virtual display
# with a window manager that the picture tools run on, so that the windows are drawn with their
# frames as a user sees them.

# The pictures come from a made-up database; a sanitizer build reports the toolkit's memory kept
# until exit, which is not ours to judge here.
export VLM_DATABASE_PASSWORD="${VLM_DATABASE_PASSWORD:-}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

# Whether a virtual display with a window manager can be had.
have_virtual_display() {
  command -v xvfb-run >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1
}

# on_virtual_display <width>x<height> <scale factor> <command> [arguments...]
# Runs the command on a virtual display of that size with openbox as window manager, the
# windows scaled by the factor (1: as they are); its exit status is the command's.
on_virtual_display() {
  local size="$1" scale="$2"
  shift 2
  xvfb-run -a -s "-screen 0 ${size}x24" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$0" "$@"
    status=$?
    kill $wm 2>/dev/null
    exit $status' "$scale" "$@"
}
