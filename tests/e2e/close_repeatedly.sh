#!/usr/bin/env bash
# A click on the skin's close button ends the demo with exit code 0 and nothing on stderr, every
# time: 16 runs under openbox, and 4 where openbox was killed while the window was maximized. (A
# late X error for the destroyed window, met by Xlib's default handler as SDL closed its
# connections, once ended a few runs in 60 with exit code 1.)
. "$(dirname "$0")/lib.sh"

# quick_start: the demo's window shows its close button; lighter than demo_start, for many runs.
quick_start() {
    park
    (cd "$DEMO_DIR" && exec "$DEMO") >"$SHOTS/demo.log" 2>&1 &
    DEMO_PID=$!
    expect "run $run: the demo shows a window" 20 demo_window
    geometry
    expect_screen "run $run: the close button is drawn" 10 button_look close 0
}
# close_and_check: a click on the close button; the demo ends with 0 and says nothing.
close_and_check() {
    read -r bx by < <(button_centre close)
    click_at "$bx" "$by"
    expect "run $run: the demo ends" 10 demo_ended
    SEEN="exit code $DEMO_CODE, output: $(head -c 300 "$SHOTS/demo.log")"
    expect "run $run: with exit code 0 and nothing said" 0 \
        eval 'test "$DEMO_CODE" = 0 && ! test -s "$SHOTS/demo.log"'
}

e2e_start openbox
for run in $(seq 1 16); do
    quick_start
    close_and_check
done
for run in $(seq 17 20); do
    [ -n "$WM_PID" ] || {
        openbox --sm-disable >>"$SHOTS/openbox.log" 2>&1 &
        WM_PID=$!
        wait_for 10 wm_runs || fail "openbox did not start again"
    }
    quick_start
    read -r mx my < <(button_centre maximize)
    click_at "$mx" "$my"
    expect "run $run: maximized" 10 maximized
    stop "$WM_PID"
    WM_PID=""
    sleep 0.3
    geometry
    expect_screen "run $run: the close button is drawn" 10 button_look close 0
    close_and_check
done
pass
