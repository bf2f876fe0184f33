#!/usr/bin/env bash
# SIGTERM and SIGINT end the demo within a second, cleanly (exit code 0), with openbox and with
# no window manager.
. "$(dirname "$0")/lib.sh"
# Job control: a background job of a script would otherwise start with SIGINT ignored, which the
# demo rightly leaves so.
set -m

# gone_within <ms>: the demo process is gone (a zombie counts as gone) within that time; its exit
# code is then in DEMO_CODE.
gone_within() {
    local until=$((${EPOCHREALTIME/[.,]/} + $1 * 1000)) state
    while :; do
        state=$(sed 's/.*) \(.\).*/\1/' "/proc/$DEMO_PID/stat" 2>/dev/null)
        [ -z "$state" ] || [ "$state" = Z ] && break
        if [ "${EPOCHREALTIME/[.,]/}" -ge "$until" ]; then
            SEEN="still running, state $state"
            return 1
        fi
        sleep 0.01
    done
    wait "$DEMO_PID"
    DEMO_CODE=$?
    DEMO_PID=""
}

for wm in openbox none; do
    e2e_start "$wm"
    for sig in TERM INT; do
        demo_start
        kill -"$sig" "$DEMO_PID"
        STEP=$((STEP + 1))
        gone_within 1000 || fail "$wm, SIG$sig: the demo is not gone within 1 s ($SEEN)"
        log "ok: $wm, SIG$sig: the demo is gone within 1 s"
        expect "$wm, SIG$sig: with exit code 0" 0 test "$DEMO_CODE" = 0
    done
    cleanup
    XVFB_PID="" WM_PID=""
done
pass
