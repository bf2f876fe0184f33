# Shared by the end-to-end cases. A case script sources this file, starts an X server of its own
# (with openbox or with no window manager), starts the demo, drives it with xdotool as a person
# would and checks what the X server shows: window geometry and state, the window's shape, and
# screenshots of the root window compared with the skin's own image files. Nothing is read from
# the program's output.
#
# Usage of a case: <case>.sh <path to korvel_demo>. Screenshots go to $E2E_SHOTS/<case>
# (default: e2e-shots beside the demo); they are kept, and their folder printed, when the case
# fails.
set -uo pipefail
# The cases run at display scale 1 whatever the desktop running them sets; a case of another
# scale sets it itself.
unset KORVEL_SCALE GDK_SCALE

# A case run on a backend chosen for it is named after both: move_nowm.sdl.
CASE=$(basename "$0" .sh)${KORVEL_BACKEND:+.$KORVEL_BACKEND}
DEMO=$(readlink -f "${1:?usage: $0 <path to korvel_demo>}")
DEMO_DIR=$(dirname "$DEMO")
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
SHOTS=${E2E_SHOTS:-$DEMO_DIR/e2e-shots}/$CASE
PAK2=$SRC/demo/pak2
PICTURE=$SRC/demo/picture
# The desktop's colour, as the screenshots show it.
DESKTOP=336699

XVFB_PID="" WM_PID="" DEMO_PID="" DEMO_CODE="" WIN="" STEP=0 SHOT=""
# What the latest check saw, for the message when it fails.
SEEN=""
# The window's geometry after the latest `geometry`.
X=0 Y=0 W=0 H=0

# The demo form's layout, as the skin settings file and the form description place it: the title
# bar's height, the caption buttons' distances from the right edge (all 6 from the top), the size
# of a button frame, and the speed button "Zmień skórkę" with its distances to the right and
# bottom edges.
TITLE_H=34
MINIMIZE_RIGHT=88 MAXIMIZE_RIGHT=60 CLOSE_RIGHT=32 BUTTON_TOP=6 FRAME_W=26 FRAME_H=22
SPEED_W=243 SPEED_H=28 SPEED_RIGHT=41 SPEED_BOTTOM=109
# The picture skin's close button: its distance from the right edge, its top and its frame size.
PIC_CLOSE_RIGHT=115 PIC_CLOSE_TOP=24 PIC_FRAME=83

# Messages carry the time since the case started.
START=${EPOCHREALTIME/[.,]/}
log() {
    local us=$((${EPOCHREALTIME/[.,]/} - START))
    printf '%3d.%02d %s\n' $((us / 1000000)) $((us / 10000 % 100)) "$*"
}

# stop <pid>: asks a process we started to end, and ends it when it does not within 2 s.
stop() {
    local tries=40
    kill "$1" 2>/dev/null || return 0
    while kill -0 "$1" 2>/dev/null && [ "$tries" -gt 0 ]; do
        sleep 0.05
        tries=$((tries - 1))
    done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
cleanup() {
    local p
    for p in "$DEMO_PID" "$WM_PID" "$XVFB_PID"; do
        [ -n "$p" ] && stop "$p"
    done
}
trap cleanup EXIT

# Ends the case as failed. The screenshots of its steps and one of the moment it failed are kept
# as PNG files.
fail() {
    log "FAIL [$CASE]: $*"
    if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
        import -window root "$SHOTS/failure.png" 2>/dev/null
    fi
    local f
    for f in "$SHOTS"/*.ppm; do
        [ -e "$f" ] || continue
        case $f in */[0-9][0-9]-*) convert "$f" "${f%.ppm}.png" ;; esac
        rm -f "$f"
    done
    echo "screenshots of the failing case: $SHOTS"
    exit 1
}

# The case passed: its screenshots are not needed.
pass() {
    log "ok [$CASE]"
    rm -rf "$SHOTS"
    exit 0
}

# wait_for <seconds> <command...>: runs the command every 50 ms until it succeeds; fails when the
# time is up (whole seconds; a last try runs after the deadline).
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -le "$deadline" ] || return 1
        sleep 0.05
    done
}

# expect <what> <seconds> <command...>: the condition must come true within the time.
expect() {
    local what=$1 secs=$2
    shift 2
    STEP=$((STEP + 1))
    SEEN=""
    wait_for "$secs" "$@" || fail "$what (waited ${secs}s for: $*${SEEN:+; saw $SEEN})"
    log "ok: $what"
}

# expect_screen <what> <seconds> <command...>: like expect, with a fresh screenshot in $SHOT
# before every try; the last one stays as <step>-<what>.ppm.
expect_screen() {
    local what=$1 secs=$2 slug
    shift 2
    STEP=$((STEP + 1))
    slug=${what//[^A-Za-z0-9]/-}
    SHOT=$SHOTS/$(printf '%02d' "$STEP")-${slug:0:60}.ppm
    SEEN=""
    wait_for "$secs" shoot_and "$@" ||
        fail "$what (waited ${secs}s for: $*${SEEN:+; saw $SEEN}; screenshot ${SHOT%.ppm}.png)"
    log "ok: $what"
}
shoot_and() {
    import -window root "$SHOT" 2>/dev/null || return 1
    "$@"
}

# e2e_start openbox|none [WxH [depth]]: an X server of our own on a free display, its screen
# 1280x1024 at depth 24 unless another size or depth is given, the desktop in its colour, and the
# window manager if one is asked for.
e2e_start() {
    rm -rf "$SHOTS"
    mkdir -p "$SHOTS"
    # Xvfb picks the first free display itself and writes its number: no race between cases.
    # XVFB_SCREENS, when set, adds screens beside screen 0 ("-screen 1 1024x768x24").
    # shellcheck disable=SC2086
    Xvfb -displayfd 9 -screen 0 "${2:-1280x1024}x${3:-24}" ${XVFB_SCREENS:-} -noreset -nolisten tcp \
        9>"$SHOTS/display" 2>"$SHOTS/xvfb.log" &
    XVFB_PID=$!
    wait_for 10 test -s "$SHOTS/display" || fail "the X server did not start"
    DISPLAY=:$(head -n1 "$SHOTS/display")
    export DISPLAY
    log "[$CASE] display $DISPLAY, window manager: $1"
    xsetroot -solid "#$DESKTOP"
    if [ "$1" = openbox ]; then
        openbox --sm-disable >"$SHOTS/openbox.log" 2>&1 &
        WM_PID=$!
        wait_for 10 wm_runs || fail "openbox did not start"
    fi
}
# e2e_stop: ends the demo, the window manager and the X server, for a case that starts another.
e2e_stop() {
    cleanup
    DEMO_PID="" WM_PID="" XVFB_PID=""
}
wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# demo_launch [folder]: starts the demo with that current folder (default: its own) and waits
# until it shows its window.
demo_launch() {
    local dir=${1:-$DEMO_DIR}
    (cd "$dir" && exec "$DEMO") >"$SHOTS/demo.log" 2>&1 &
    DEMO_PID=$!
    expect "the demo shows a window" 20 demo_window
    geometry
}
# demo_start [folder]: demo_launch, then waits until the window shows the file skin.
demo_start() {
    demo_launch "$@"
    expect_screen "the file skin is painted" 10 shows_piece "$X" "$((Y + H - 16))" \
        "$PAK2/LeftDown.bmp"
}
demo_window() {
    WIN=$(xdotool search --pid "$DEMO_PID" --onlyvisible 2>/dev/null | head -n1)
    [ -n "$WIN" ]
}

# demo_ended: the demo has ended; its exit code is in DEMO_CODE.
demo_ended() {
    kill -0 "$DEMO_PID" 2>/dev/null && return 1
    wait "$DEMO_PID"
    DEMO_CODE=$?
    DEMO_PID=""
}

# geometry: X, Y, W, H of the window's client area, as the X server has it.
geometry() {
    local info
    info=$(xwininfo -id "$WIN" 2>/dev/null) || return 1
    X=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
    W=$(sed -n 's/^ *Width: *\([0-9]*\).*/\1/p' <<<"$info")
    H=$(sed -n 's/^ *Height: *\([0-9]*\).*/\1/p' <<<"$info")
    SEEN="the window at $X $Y ${W}x$H"
}
# at <x> <y> <w> <h>: the window has this geometry.
at() { geometry && [ "$X $Y $W $H" = "$1 $2 $3 $4" ]; }
# The work area the window manager offers, as x y w h.
work_area() { xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | cut -d' ' -f1-4; }
# WM_STATE of the window: Normal, Iconic or Withdrawn.
wm_state() { xprop -id "$WIN" WM_STATE 2>/dev/null | sed -n 's/.*window state: *//p'; }
# The window's WM_STATE is <state> (Normal, Iconic).
wm_state_is() {
    local s
    s=$(wm_state)
    SEEN="WM_STATE $s"
    [ "$s" = "$1" ]
}
viewable() { xwininfo -id "$WIN" | grep -q 'Map State: IsViewable'; }
maximized() {
    local s
    s=$(xprop -id "$WIN" _NET_WM_STATE 2>/dev/null)
    SEEN="$s"
    [[ $s == *_NET_WM_STATE_MAXIMIZED_VERT* && $s == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}
not_maximized() { ! maximized; }
# The bounding box of the window's shape, as WxH+X+Y (the whole window when it is not shaped).
shape_extents() { xwininfo -id "$WIN" -shape | sed -n 's/.*Window shape extents: *//p'; }
shape_is() {
    local s
    s=$(shape_extents)
    SEEN="shape extents $s"
    [ "$s" = "$1" ]
}

# The pointer out of the way, over the desktop's top-left corner.
park() { xdotool mousemove 5 5; }
# The pointer, moved in steps as a hand moves it. drag <x0> <y0> <x1> <y1> [steps [pause]]:
# press at (x0, y0), move to (x1, y1) in equal steps with a pause after each, release.
drag() {
    local x0=$1 y0=$2 x1=$3 y1=$4 n=${5:-8} pause=${6:-0.04} i
    xdotool mousemove "$x0" "$y0" mousedown 1
    sleep 0.1
    for ((i = 1; i <= n; i++)); do
        xdotool mousemove $((x0 + (x1 - x0) * i / n)) $((y0 + (y1 - y0) * i / n))
        sleep "$pause"
    done
    sleep 0.2
    xdotool mouseup 1
}
click_at() { xdotool mousemove "$1" "$2" click 1; }

# The colour of one pixel of an image, as rrggbb.
pixel() {
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'A-F' 'a-f' | head -n1
}
# screen_pixel_is <x> <y> <rrggbb>: in the latest screenshot.
screen_pixel_is() { [ "$(pixel "$SHOT" "$1" "$2")" = "$3" ]; }
shows_desktop() { screen_pixel_is "$1" "$2" "$DESKTOP"; }

# identical <image a> <image b>: two images of one size hold the same pixels.
identical() {
    [ "$(convert "$1" "$2" -compose difference -composite -format '%[max]' info: 2>/dev/null)" = 0 ]
}
# size <file>: the width and height of an image file, as "w h".
declare -A SIZES=()
size() {
    [ -n "${SIZES[$1]:-}" ] || SIZES[$1]=$(identify -format '%w %h' "$1")
    echo "${SIZES[$1]}"
}
# shows_pieces "<x> <y> <file> [<fx> <fy> <w> <h>]"...: the latest screenshot shows, at each
# (x, y), the part (fx, fy, w, h) of the image file (all of it by default) wherever that part is
# not of the skin's key colour lime; under lime pixels anything may show. One convert checks
# them all.
shows_pieces() {
    local args=() placement x y file fx fy w h
    for placement in "$@"; do
        read -r x y file fx fy w h <<<"$placement"
        [ -n "$w" ] || read -r w h < <(size "$file")
        args+=(\( mpr:screen -crop "${w}x${h}+$x+$y" +repage -write mpr:part +delete mpr:part
            \( "$file" -crop "${w}x${h}+${fx:-0}+${fy:-0}" +repage -transparent '#00ff00' \)
            -compose over -composite mpr:part -compose difference -composite \))
    done
    local out
    out=$(convert "$SHOT" -write mpr:screen +delete "${args[@]}" -format '%[max]\n' info: 2>&1)
    [ -n "$out" ] && ! grep -qvx 0 <<<"$out"
}
shows_piece() { shows_pieces "$*"; }
# edge <x> <y> <w> <h> <file>: the placement for shows_pieces of an edge piece stretched over
# (x, y, w, h). The edges of the demo skin are uniform along their length, so one line of the
# piece, repeated, is the stretched edge.
edge() {
    local x=$1 y=$2 w=$3 h=$4 file=$5 pw ph stretched
    stretched=$SHOTS/edge-$(basename "$file" .bmp)-${w}x$h.ppm
    read -r pw ph < <(size "$file")
    if [ ! -e "$stretched" ]; then
        if [ "$w" -ne "$pw" ]; then
            convert "$file" -crop "1x${ph}+0+0" +repage -scale "${w}x${ph}!" "$stretched"
        else
            convert "$file" -crop "${pw}x1+0+0" +repage -scale "${pw}x${h}!" "$stretched"
        fi
    fi
    echo "$x $y $stretched 0 0 $w $h"
}
# tile <x> <y> <w> <h>: the placement for shows_pieces of the file skin's background there, tiled
# from the window's corner.
tile() {
    local tiled=$SHOTS/tiled.ppm
    [ -e "$tiled" ] || convert -size 1280x1024 tile:"$PAK2/Background.bmp" "$tiled"
    echo "$1 $2 $tiled $(($1 - X)) $(($2 - Y)) $3 $4"
}
# same_region <image a> <ax> <ay> <image b> <bx> <by> <w> <h>: two regions hold the same pixels.
same_region() {
    [ "$(convert "$1" -crop "${7}x${8}+$2+$3" +repage \( "$4" -crop "${7}x${8}+$5+$6" +repage \) \
        -compose difference -composite -format '%[max]' info: 2>/dev/null)" = 0 ]
}
# same_at_precision <image> <24-bit image> <red bits> <green bits> <blue bits>: a screenshot of a
# screen with that many bits of each channel holds the colours of one of a 24-bit screen at its
# precision: the top bits of each 8-bit value that the channel keeps (5, 6 and 5 on a 16-bit
# screen), all 8 where it has 8 or more (the top 8 of a 30-bit screen's 10).
same_at_precision() {
    local out
    out=$(python3 - "$@" <<'EOF'
import array, subprocess, sys
def samples(f):
    raw = subprocess.run(["convert", f, "-depth", "16", "-endian", "MSB", "rgb:-"],
                         capture_output=True).stdout
    a = array.array("H", raw)
    if sys.byteorder == "little":
        a.byteswap()
    return a
shot, ref = samples(sys.argv[1]), samples(sys.argv[2])
if not shot or len(shot) != len(ref):
    print("images of different sizes")
    sys.exit(1)
differ = 0
for channel, bits in enumerate(int(n) for n in sys.argv[3:6]):
    most = (1 << bits) - 1
    # The channel's own value, then its top bits (at most 8) of each.
    top = [((v * most + 32767) // 65535) >> max(bits - 8, 0) for v in range(65536)]
    eight = [((v * 255 + 32767) // 65535) >> max(8 - bits, 0) for v in range(65536)]
    x = [top[v] for v in shot[channel::3]]
    y = [eight[v] for v in ref[channel::3]]
    differ += sum(1 for i, j in zip(x, y) if i != j)
if differ:
    print(f"{differ} channel values differ")
    sys.exit(1)
EOF
    ) || { SEEN=$out; return 1; }
}
# rss_kb <pid>: the resident memory of a process, in kB, as /proc has it.
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# same_screen <name>: the latest screenshot equals one kept earlier, pixel for pixel.
same_screen() { identical "$SHOT" "$SHOTS/$1.ppm"; }
# keep <name>: keeps the latest screenshot under a name for later comparisons.
keep() { cp "$SHOT" "$SHOTS/$1.ppm"; }

# The screen column where a caption button of the file skin (minimize, maximize or close)
# begins, at the window's current geometry.
button_left() {
    case $1 in
    minimize) echo $((X + W - MINIMIZE_RIGHT)) ;;
    maximize) echo $((X + W - MAXIMIZE_RIGHT)) ;;
    close) echo $((X + W - CLOSE_RIGHT)) ;;
    esac
}
# button_look <button> <k>: the button shows frame k of its strip.
button_look() {
    shows_piece "$(button_left "$1")" $((Y + BUTTON_TOP)) "$PAK2/${1^}.bmp" $(($2 * FRAME_W)) 0 \
        "$FRAME_W" "$FRAME_H"
}
# The centre of a caption button on the screen, as "x y".
button_centre() { echo $(($(button_left "$1") + FRAME_W / 2)) $((Y + BUTTON_TOP + FRAME_H / 2)); }
# The speed button's centre and its top-left corner on the screen, as "x y".
speed_centre() { echo $((X + W - SPEED_RIGHT - SPEED_W / 2)) $((Y + H - SPEED_BOTTOM - SPEED_H / 2)); }
speed_corner() { echo $((X + W - SPEED_RIGHT - SPEED_W)) $((Y + H - SPEED_BOTTOM - SPEED_H)); }

# The file skin's frame at the window's current geometry, as placements for shows_pieces: the
# four corners where they belong (the parts that no button, icon or caption covers) and the
# four edges between them.
file_frame() {
    echo "$X $((Y + H - 16)) $PAK2/LeftDown.bmp"
    echo "$((X + W - 16)) $((Y + H - 16)) $PAK2/RightDown.bmp"
    echo "$X $Y $PAK2/LeftTop.bmp 0 0 24 9"
    echo "$((X + W - 24)) $Y $PAK2/RightTop.bmp 0 0 24 $BUTTON_TOP"
    echo "$((X + W - 6)) $Y $PAK2/RightTop.bmp 18 0 6 $TITLE_H"
    edge "$X" "$((Y + TITLE_H))" 6 "$((H - TITLE_H - 16))" "$PAK2/CenterLeft.bmp"
    edge "$((X + W - 6))" "$((Y + TITLE_H))" 6 "$((H - TITLE_H - 16))" "$PAK2/CenterRight.bmp"
    edge "$((X + 16))" "$((Y + H - 6))" "$((W - 32))" 6 "$PAK2/CenterDown.bmp"
    edge "$((X + W - 188))" "$Y" 100 "$TITLE_H" "$PAK2/CenterTop.bmp"
}
shows_file_frame() {
    local placements
    mapfile -t placements < <(file_frame)
    shows_pieces "${placements[@]}" "$@"
}

# A point in the window's body where the pointer sets nothing off.
park_in_body() { xdotool mousemove $((X + 300)) $((Y + 300)); }

# The picture skin at the window's current geometry: a part of the whole-window picture, its
# close button in the normal look, and the desktop where the picture's margin is cut out.
shows_picture_skin() {
    shows_pieces "$((X + 300)) $((Y + 200)) $PICTURE/LeftTop.bmp 300 200 200 150" \
        "$((X + W - PIC_CLOSE_RIGHT)) $((Y + PIC_CLOSE_TOP)) $PICTURE/Close.bmp 0 0 $PIC_FRAME $PIC_FRAME" &&
        shows_desktop "$X" "$Y"
}

# build_example <name> <work folder>: installs the build into <work>/prefix and builds the program
# in examples/<name> against that install with find_package; it is then <work>/<name>/<name>. An
# install moved from the prefix it was configured for finds its backend modules only where
# KORVEL_BACKEND_PATH says, which is set to the install's here.
build_example() {
    local name=$1 work=$2
    cmake --install "$DEMO_DIR" --prefix "$work/prefix" >"$SHOTS/install.log" 2>&1 ||
        { tail -n 30 "$SHOTS/install.log"; fail "cmake --install into a temporary prefix"; }
    { cmake -S "$SRC/examples/$name" -B "$work/$name" -DCMAKE_PREFIX_PATH="$work/prefix" &&
        cmake --build "$work/$name"; } >"$SHOTS/$name-build.log" 2>&1 ||
        { tail -n 30 "$SHOTS/$name-build.log"; fail "examples/$name builds against the install"; }
    log "ok: examples/$name built against the install"
    KORVEL_BACKEND_PATH=$(find "$work/prefix" -type d -path '*/korvel/backends' | head -n 1)
    export KORVEL_BACKEND_PATH
}
