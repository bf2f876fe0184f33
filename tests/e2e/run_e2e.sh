#!/usr/bin/env bash
# Drives the real demo under Xvfb with openbox, as a person would, and checks what the screen
# shows: the borderless, centred 800x600 window with the file skin and the skin-switch button,
# the picture skin with its cut-out margin after a click, and a clean exit when the window
# manager closes the window.
set -uo pipefail
DEMO=${1:?usage: run_e2e.sh <path to korvel_demo>}
DEMO_DIR=$(cd "$(dirname "$DEMO")" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${E2E_OUT:-$DEMO_DIR/e2e-shots}
mkdir -p "$OUT"
ROOT_COLOUR="#336699"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

n=70
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=":$n"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
cleanup() { kill "${DEMO_PID:-}" "${WM:-}" "$XVFB" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xsetroot -solid "$ROOT_COLOUR"
openbox >/dev/null 2>&1 &
WM=$!
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done

# The colour of one screen pixel (or one pixel of an image file), as rrggbb.
pixel() { # pixel <image> <x> <y>
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'A-F' 'a-f' | head -n1
}
expect_pixel() { # expect_pixel <what> <image> <x> <y> <rrggbb>
    local got
    got=$(pixel "$2" "$3" "$4")
    if [ "$got" = "$5" ]; then pass "$1 ($3,$4) is #$5"; else fail "$1 ($3,$4): expected #$5, got #$got"; fi
}

cd "$DEMO_DIR"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$DEMO" &
DEMO_PID=$!
WIN=""
for _ in $(seq 150); do
    WIN=$(xdotool search --pid "$DEMO_PID" --onlyvisible 2>/dev/null | head -n1)
    [ -n "$WIN" ] && break
    sleep 0.1
done
[ -n "$WIN" ] || { fail "the demo opened no window"; exit 1; }
sleep 1.5

# Geometry: 800x600 client, centred on the 1280x1024 desktop, no window-manager frame.
info=$(xwininfo -id "$WIN")
x=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
y=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
w=$(sed -n 's/.*Width: *\([0-9]*\).*/\1/p' <<<"$info")
h=$(sed -n 's/.*Height: *\([0-9]*\).*/\1/p' <<<"$info")
[ "$w" = 800 ] && [ "$h" = 600 ] && pass "client area is 800x600" || fail "client area is ${w}x${h}"
[ "$x" = 240 ] && [ "$y" = 212 ] && pass "window centred at (240,212)" || fail "window at ($x,$y), expected (240,212)"
extents=$(xprop -id "$WIN" _NET_FRAME_EXTENTS 2>/dev/null | sed 's/.*= //')
[ "$extents" = "0, 0, 0, 0" ] && pass "no window-manager frame" || fail "frame extents: $extents"

# The file skin: background tiles from the window's top-left corner; the button's raised bevel
# sits where the form description puts it.
import -window root "$OUT/file-skin.png"
BG="$DEMO_DIR/pak2/Background.bmp"
bw=$(identify -format %w "$BG"); bh=$(identify -format %h "$BG")
for p in "300 200" "150 350" "420 300"; do
    set -- $p
    expect_pixel "background tile" "$OUT/file-skin.png" $((x + $1)) $((y + $2)) "$(pixel "$BG" $(($1 % bw)) $(($2 % bh)))"
done
LT="$DEMO_DIR/pak2/LeftTop.bmp"
expect_pixel "title-bar corner piece" "$OUT/file-skin.png" $((x + 12)) $((y + 30)) "$(pixel "$LT" 12 30)"
expect_pixel "button's top-left bevel" "$OUT/file-skin.png" $((x + 516)) $((y + 463)) "ffffff"
expect_pixel "button's bottom-right bevel" "$OUT/file-skin.png" $((x + 758)) $((y + 490)) "404040"
expect_pixel "button face" "$OUT/file-skin.png" $((x + 520)) $((y + 467)) "d4d0c8"

# A click on the button switches to the picture skin: the red margin is cut out of the window,
# the close button lies over the picture.
xdotool mousemove $((x + 530)) $((y + 477)) click 1
sleep 1.5
xdotool mousemove 5 5
sleep 0.7
import -window root "$OUT/picture-skin.png"
PIC="$SRC/demo/picture/LeftTop.bmp"
CLOSE="$SRC/demo/picture/Close.bmp"
expect_pixel "cut-out corner shows the desktop" "$OUT/picture-skin.png" $((x + 0)) $((y + 0)) "${ROOT_COLOUR#\#}"
expect_pixel "cut-out corner shows the desktop" "$OUT/picture-skin.png" $((x + 799)) $((y + 599)) "${ROOT_COLOUR#\#}"
for p in "400 300" "200 150" "650 540"; do
    set -- $p
    expect_pixel "whole-window picture" "$OUT/picture-skin.png" $((x + $1)) $((y + $2)) "$(pixel "$PIC" "$1" "$2")"
done
expect_pixel "close button over the picture" "$OUT/picture-skin.png" $((x + 685 + 41)) $((y + 24 + 41)) "$(pixel "$CLOSE" 41 41)"

# The window manager closes the window; the demo ends with exit code 0.
wmctrl -i -c "$WIN"
code=""
for _ in $(seq 100); do
    if ! kill -0 "$DEMO_PID" 2>/dev/null; then wait "$DEMO_PID"; code=$?; break; fi
    sleep 0.1
done
[ "$code" = 0 ] && pass "exit code 0 after the window manager closed the window" || fail "exit code: ${code:-still running}"
DEMO_PID=""

echo "screenshots: $OUT"
[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
