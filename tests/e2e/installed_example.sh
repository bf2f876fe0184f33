#!/usr/bin/env bash
# Korvel as another program takes it: the build is installed into a temporary prefix, and the
# example in examples/hello is built against that install twice, once with find_package and once
# with pkg-config. Each build runs on the display: its window shows the file skin's frame and is
# named in the taskbar, and a click on its one button closes it. The example in examples/desktop,
# built with find_package, shows its two windows acting as a window manager's: a close button
# closes its own window only, a double click on the title bar maximizes and restores (the maximize
# button following), the grip stops at the skin's least size, and the main window's close ends it.
# Both windows show the application's icon in the taskbar, and the main one its caption and the
# program's name.
. "$(dirname "$0")/lib.sh"
BUILD=$DEMO_DIR
WORK=$(mktemp -d)
trap 'cleanup; rm -rf "$WORK"' EXIT

# run_logged <what> <log> <command...>: the command must succeed; its output is kept when not.
run_logged() {
    local what=$1 out=$SHOTS/$2
    shift 2
    "$@" >"$out" 2>&1 || { tail -n 30 "$out"; fail "$what"; }
    log "ok: $what"
}

e2e_start openbox
PREFIX=$WORK/prefix
# property_is <name> <value>: what xprop prints for the window's property, past "<name> = ".
property_is() {
    SEEN=$(xprop -id "$WIN" -notype "$1" 2>&1)
    [ "$SEEN" = "$1 = $2" ] || { SEEN=${SEEN:0:200} && return 1; }
}

run_logged "cmake --install into a temporary prefix" install.log \
    cmake --install "$BUILD" --prefix "$PREFIX"
expect "the public header is installed as korvel/Korvel.h" 1 test -f "$PREFIX/include/korvel/Korvel.h"

run_logged "the example configures with find_package(Korvel)" cmake-configure.log \
    cmake -S "$SRC/examples/hello" -B "$WORK/cmake" -DCMAKE_PREFIX_PATH="$PREFIX"
run_logged "the example builds against Korvel::Korvel" cmake-build.log cmake --build "$WORK/cmake"

PC_DIR=$(dirname "$(find "$PREFIX" -name korvel.pc | head -n1)")
export PKG_CONFIG_PATH=$PC_DIR
SKINS=$(pkg-config --variable=skinsdir korvel)
read -r -a PC_FLAGS < <(pkg-config --cflags --libs korvel)
# As the README has it: `c++ $(pkg-config --cflags --libs korvel) app.cpp`, nothing else needed.
run_logged "the example builds with the README's pkg-config line" pkg-config-build.log \
    c++ "${PC_FLAGS[@]}" "$SRC/examples/hello/hello.cpp" \
    -DKORVEL_SKIN="\"$SKINS/pak2\"" -o "$WORK/hello-pkg-config"

# Neither way brings SDL to the program's link line: only the SDL backend's module links it.
links_no_sdl() {
    SEEN=$(readelf -d "$1" | sed -n 's/.*Shared library: \[\(libSDL[^]]*\)\].*/\1/p' | tr '\n' ' ')
    [ -z "$SEEN" ]
}
expect "the example built with find_package links no SDL" 0 links_no_sdl "$WORK/cmake/hello"
expect "the example built with pkg-config links no SDL" 0 links_no_sdl "$WORK/hello-pkg-config"

for exe in "$WORK/cmake/hello" "$WORK/hello-pkg-config"; do
    log "running $exe"
    DEMO=$exe
    demo_start "$WORK"
    park
    expect_screen "$(basename "$exe"): the skin's frame is painted" 10 shows_file_frame
    expect "$(basename "$exe"): its taskbar name is the form's caption" 2 \
        property_is _NET_WM_NAME '"Hello, Korvel"'
    # The button: 120x28 at (180, 200) in the form.
    click_at $((X + 240)) $((Y + 214))
    expect "$(basename "$exe"): its button closes the window and the program ends" 10 demo_ended
    expect "$(basename "$exe"): the program ends with code 0" 1 test "$DEMO_CODE" = 0
done

# The SDL backend from the installed module: the program maps it from there, and runs.
MODULE=$(find "$PREFIX" -name korvel-backend-sdl.so | head -n1)
SEEN=$MODULE
expect "the SDL backend's module is installed in <libdir>/korvel/backends" 0 \
    eval '[[ $MODULE == "$PREFIX"/lib*/korvel/backends/korvel-backend-sdl.so ]]'
DEMO=$WORK/cmake/hello
export KORVEL_BACKEND=sdl KORVEL_BACKEND_PATH
KORVEL_BACKEND_PATH=$(dirname "$MODULE")
demo_start "$WORK"
SEEN=$(grep -c korvel-backend "/proc/$DEMO_PID/maps")
expect "hello on the SDL backend maps the installed module" 0 grep -qF "$MODULE" "/proc/$DEMO_PID/maps"
park
expect_screen "hello on the SDL backend: the skin's frame is painted" 10 shows_file_frame
click_at $((X + 240)) $((Y + 214))
expect "hello on the SDL backend: its button ends it" 10 demo_ended
expect "with code 0" 1 test "$DEMO_CODE" = 0
unset KORVEL_BACKEND KORVEL_BACKEND_PATH

run_logged "the desktop example configures with find_package(Korvel)" desktop-configure.log \
    cmake -S "$SRC/examples/desktop" -B "$WORK/desktop" -DCMAKE_PREFIX_PATH="$PREFIX"
run_logged "the desktop example builds" desktop-build.log cmake --build "$WORK/desktop"
DEMO=$WORK/desktop/desktop
demo_start "$WORK"
MAIN=$WIN
# The icon the example draws: 32x32, a disc of 0x2060C0 (opaque, 0xFF2060C0 = 4280312000) with
# nothing around it (0). Fields of _NET_WM_ICON: width, height, then the pixels row by row.
shows_disc_icon() {
    local -a F
    IFS=', ' read -r -a F < <(xprop -id "$WIN" -notype -f _NET_WM_ICON 32c _NET_WM_ICON |
        sed 's/^[^=]*= //')
    SEEN="${#F[@]} fields: ${F[*]:0:4} ... centre ${F[2 + 16 * 32 + 16]:-none}"
    [ "${#F[@]}" = $((2 + 32 * 32)) ] && [ "${F[0]} ${F[1]}" = "32 32" ] &&
        [ "${F[2]} ${F[2 + 31]} ${F[2 + 31 * 32 + 31]}" = "0 0 0" ] &&
        [ "${F[2 + 16 * 32 + 16]} ${F[2 + 16 * 32]} ${F[2 + 16]}" = "4280312000 4280312000 4280312000" ]
}
expect "desktop: its title for the taskbar is the main form's caption" 2 \
    property_is _NET_WM_NAME '"Korvel desktop"'
expect "desktop: its class is the program's name" 2 property_is WM_CLASS '"desktop", "Desktop"'
expect "desktop: its taskbar icon is the application's" 2 shows_disc_icon
geometry
NORMAL="$X $Y $W $H"
# Its button (160x28 at (160, 200) in the form) shows the second window.
click_at $((X + 240)) $((Y + 214))
second_shown() {
    WIN=$(xdotool search --pid "$DEMO_PID" --onlyvisible 2>/dev/null | grep -vx "$MAIN" | head -n1)
    [ -n "$WIN" ]
}
expect "desktop: its button shows the second window" 10 second_shown
geometry
expect "desktop: the second window shows the application's icon too" 2 shows_disc_icon
expect_screen "desktop: the second window is painted" 10 shows_file_frame
read -r bx by < <(button_centre close)
click_at "$bx" "$by"
expect "desktop: the second window's close button closes it" 10 eval '! second_shown'
expect "desktop: the program runs on" 0 kill -0 "$DEMO_PID"
WIN=$MAIN
geometry
xdotool mousemove $((X + 200)) $((Y + 12)) click --repeat 2 --delay 80 1
expect "desktop: a double click on the title bar maximizes" 10 maximized
geometry
expect_screen "desktop: the maximize button shows the maximized look at once" 10 \
    button_look maximize 1
xdotool mousemove $((X + 200)) $((Y + 12)) click --repeat 2 --delay 80 1
expect "desktop: a second one restores" 10 eval 'not_maximized && at $NORMAL'
expect_screen "desktop: and the normal look" 10 button_look maximize 0
# The grip stops at the skin's least size: the minimize button clears the top-left corner at
# 24 + 88 pixels, the top corners stack over the bottom ones at 34 + 16.
drag $((X + W - 3)) $((Y + H - 3)) $((X + 5)) $((Y + 5))
park
expect "desktop: the grip stops at the skin's least size" 10 at $X $Y 112 50
expect_screen "desktop: its three buttons are whole" 10 \
    eval 'button_look minimize 0 && button_look maximize 0 && button_look close 0'
read -r bx by < <(button_centre close)
click_at "$bx" "$by"
expect "desktop: the main window's close ends the program" 10 demo_ended
expect "desktop: with code 0" 1 test "$DEMO_CODE" = 0

# SIGTERM ends the example within a second, with code 0.
DEMO=$WORK/cmake/hello
demo_start "$WORK"
kill -TERM "$DEMO_PID"
until=$((${EPOCHREALTIME/[.,]/} + 1000000))
until demo_ended; do
    [ "${EPOCHREALTIME/[.,]/}" -lt "$until" ] || fail "hello still runs 1 s after SIGTERM"
    sleep 0.02
done
log "ok: hello ended within 1 s of SIGTERM"
expect "hello ends on SIGTERM with code 0" 0 test "$DEMO_CODE" = 0
pass
