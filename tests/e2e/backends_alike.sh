#!/usr/bin/env bash
# The demo looks the same, pixel for pixel, on the native backend and on the SDL backend: the file
# skin as it starts, and the picture skin with its cut-out margin after the speed button.
. "$(dirname "$0")/lib.sh"
e2e_start none

# shows_both <backend>: the demo on that backend shows the file skin, then the picture skin; the
# screen of each is kept as <backend>-file and <backend>-picture.
shows_both() {
    export KORVEL_BACKEND=$1
    demo_start
    park
    expect_screen "$1: the file skin" 10 shows_file_frame
    keep "$1-file"
    read -r sx sy < <(speed_centre)
    click_at "$sx" "$sy"
    park
    expect_screen "$1: the picture skin" 10 shows_picture_skin
    keep "$1-picture"
    stop "$DEMO_PID"
    DEMO_PID=""
}

shows_both sdl
shows_both x11
expect "the file skin is the same on both" 0 identical "$SHOTS/x11-file.ppm" "$SHOTS/sdl-file.ppm"
expect "the picture skin is the same on both" 0 \
    identical "$SHOTS/x11-picture.ppm" "$SHOTS/sdl-picture.ppm"
pass
