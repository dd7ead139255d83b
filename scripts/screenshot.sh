#!/usr/bin/env bash
# Makes the README's screenshot from the real program: builds SigmetraView,
# starts it on a virtual X display (Xvfb on a free display number), ticks
# "Show" in the three filter frames from the keyboard, waits until all three
# traces are drawn and captures the window.
#   scripts/screenshot.sh                      writes docs/sigmetraview.png
#   scripts/screenshot.sh shot.png             writes shot.png
#   QT_SCALE_FACTOR=2 scripts/screenshot.sh x.png   the same at twice the size
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/sigmetraview.png}
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target SigmetraView

work=$(mktemp -d)
xvfb_pid=
view_pid=
cleanup() {
  [ -n "$view_pid" ] && kill "$view_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "screenshot: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

QT_QPA_PLATFORM=xcb build/gui/SigmetraView >"$work/view.log" 2>&1 &
view_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Sigmeter' | head -n 1) || true
[ -n "$window" ] || { echo "screenshot: the window did not appear" >&2; cat "$work/view.log" >&2; exit 1; }
xdotool windowfocus --sync "$window"

# The resolution box has the focus at start; in the tab order each frame's
# "Show" box follows, then its "Correct Delay" box, and then the resolution
# box again, where the focus is left as the window started.
xdotool key --delay 50 Tab space Tab Tab space Tab Tab space Tab Tab

# The graph holds a pixel of each trace's colour (the layout's blue, red
# and lime) once the redraw after the ticks has run.
traces_drawn() {
  import -window "$window" "$work/shot.png"
  local width height graph
  read -r width height < <(identify -format '%w %h\n' "$work/shot.png")
  graph=$((width * 2 / 3))
  local colours
  colours=$(convert "$work/shot.png" -crop "${graph}x${height}+0+0" +repage -format %c histogram:info:-)
  for colour in '#0000FF' '#FF0000' '#00FF00'; do
    grep -q "$colour" <<<"$colours" || return 1
  done
}
for _ in $(seq 100); do
  traces_drawn && break
  sleep 0.1
done
traces_drawn || { echo "screenshot: the three traces did not appear" >&2; exit 1; }

mkdir -p "$(dirname "$out")"
# Without time stamps, so the same picture gives the same file.
convert "$work/shot.png" -strip -define png:exclude-chunks=date,time "$out"
echo "screenshot: $out ($(identify -format '%wx%h' "$out"))"
