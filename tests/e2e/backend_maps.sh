#!/usr/bin/env bash
# The shared objects the demo maps on each backend, read from /proc/PID/maps once its window shows
# the skin: on SDL's the backend's module and SDL; on the native backend not the SDL backend's
# module, nor SDL, SDL_ttf or any of the libraries only they bring. The counts are printed.
. "$(dirname "$0")/lib.sh"
e2e_start none

# mapped <pid>: the shared objects the process maps, one path each.
mapped() { awk '$6 ~ /\.so(\.[0-9]+)*$/ { print $6 }' "/proc/$1/maps" | sort -u; }
# maps <pattern>: one of the objects the demo maps matches the extended regular expression.
maps() { grep -Eq "$1" "$SHOTS/maps.txt"; }
# maps_none <pattern>: none does; SEEN names those that do.
maps_none() {
    SEEN=$(grep -E "$1" "$SHOTS/maps.txt" | xargs -r -n1 basename | tr '\n' ' ')
    [ -z "$SEEN" ]
}
# run_on <backend>: the demo on it until its window shows the skin; its maps go to maps.txt.
run_on() {
    export KORVEL_BACKEND=$1
    demo_start
    mapped "$DEMO_PID" >"$SHOTS/maps.txt"
    log "$1 backend: $(wc -l <"$SHOTS/maps.txt") shared objects mapped"
    stop "$DEMO_PID"
    DEMO_PID=""
}

unset SDL_VIDEODRIVER KORVEL_BACKEND_PATH
run_on sdl
expect "on SDL's backend the demo maps its module" 0 maps '/korvel/backends/korvel-backend-sdl\.so$'
expect "and SDL" 0 maps '/libSDL2-2\.0\.so'

run_on x11
expect "on the native backend the demo does not map the SDL backend's module" 0 \
    maps_none korvel-backend-
# The libraries only SDL and SDL_ttf bring: audio, codecs, DRM, GBM, D-Bus, Wayland, libdecor.
SDL_ONLY='/lib(SDL2|SDL2_ttf|pulse|asound|sndio|FLAC|vorbis|opus|mp3lame|mpg123|drm|gbm|dbus-1|wayland-[a-z]+|decor-0)[-.]'
expect "on the native backend the demo maps no SDL, nor the libraries only SDL brings" 0 \
    maps_none "$SDL_ONLY"
pass
