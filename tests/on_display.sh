#!/usr/bin/env bash
# on_display.sh [--openbox] [--depth N] [X server option...] -- command...: runs the command on an
# X server of its own (Xvfb, 1280x1024 at depth 24 or the one given, with the options given), under
# openbox when asked, and ends the server with it. The command's exit code is the script's.
set -u
wm=""
depth=24
server=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case $1 in
    --openbox) wm=openbox ;;
    --depth)
        depth=$2
        shift
        ;;
    *) server+=("$1") ;;
    esac
    shift
done
shift
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "1280x1024x$depth" -noreset -nolisten tcp "${server[@]}" 3>"$fifo" \
    >/dev/null 2>&1 &
xpid=$!
read -r -t 20 number <"$fifo"
rm -f "$fifo"
if [ -z "${number:-}" ]; then
    echo "on_display.sh: Xvfb did not start" >&2
    kill "$xpid" 2>/dev/null
    exit 1
fi
export DISPLAY=":$number"
pids=$xpid
if [ -n "$wm" ]; then
    openbox >/dev/null 2>&1 &
    pids="$pids $!"
    # The window manager is there once it names its own window on the root.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi
"$@"
status=$?
kill $pids 2>/dev/null
wait 2>/dev/null
exit $status
