#!/usr/bin/env bash
# When the X server goes away, the demo ends promptly with a non-zero exit code, and does not
# spin on the way out.
. "$(dirname "$0")/lib.sh"
e2e_start none
demo_start
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null
XVFB_PID=""
# CPU time (clock ticks) the demo has used.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$DEMO_PID/stat" 2>/dev/null; }
if ! wait_for 5 demo_ended; then
    before=$(cpu_ticks)
    sleep 1
    after=$(cpu_ticks)
    fail "the demo still runs 5 s after the X server ended, using $((after - before)) of" \
        "$(getconf CLK_TCK) CPU ticks per second"
fi
log "ok: the demo ended"
expect "with a non-zero exit code" 1 test "$DEMO_CODE" -ne 0
pass
