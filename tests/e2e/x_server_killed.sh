#!/usr/bin/env bash
# When the X server goes away, the demo ends promptly with a non-zero exit code, and does not
# spin on the way out. How the end goes depends on which connection notices first, so the case
# tries three times, each on a fresh X server.
. "$(dirname "$0")/lib.sh"
# CPU time (clock ticks) the demo has used.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$DEMO_PID/stat" 2>/dev/null; }
for round in 1 2 3; do
    e2e_start none
    demo_start
    stop "$XVFB_PID"
    XVFB_PID=""
    if ! wait_for 5 demo_ended; then
        before=$(cpu_ticks)
        sleep 1
        after=$(cpu_ticks)
        fail "round $round: the demo still runs 5 s after the X server ended, using" \
            "$((after - before)) of $(getconf CLK_TCK) CPU ticks per second"
    fi
    log "ok: round $round: the demo ended"
    expect "round $round: with a non-zero exit code" 1 test "$DEMO_CODE" -ne 0
done
pass
