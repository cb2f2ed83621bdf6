#!/bin/sh
# Idle CPU use of the terminal: starts the built `quelmont` offscreen with no
# links and its own empty settings and data folders, lets it settle, then
# reads its CPU time from /proc/<pid>/stat over an idle window and prints the
# share of one core. Target: below 2 %.
#
#   bench/idle_cpu.sh [path/to/quelmont] [idle seconds]
set -eu

program=${1:-build/bench/app/quelmont}
idle=${2:-10}
settle=3

if [ ! -x "$program" ]; then
    echo "idle_cpu: no program at $program (scripts/test.sh builds it in build/bench)" >&2
    exit 2
fi

work=$(mktemp -d /tmp/qm-idle-XXXXXX)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

"$program" >"$work/out.txt" 2>&1 &
pid=$!

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

sleep "$settle"
if ! kill -0 "$pid" 2>/dev/null; then
    echo "idle_cpu: quelmont ended early:" >&2
    cat "$work/out.txt" >&2
    exit 1
fi
start=$(cpu_ticks)
sleep "$idle"
end=$(cpu_ticks)
hz=$(getconf CLK_TCK)

# An orderly stop: the program logs out and frees every module on SIGTERM.
kill -TERM "$pid"
status=0
wait "$pid" || status=$?

awk -v t="$((end - start))" -v hz="$hz" -v s="$idle" \
    'BEGIN { printf "idle CPU: %.2f %% of one core over %d s (%d ticks at %d Hz)\n", 100 * t / hz / s, s, t, hz }'
if [ "$status" -ne 0 ]; then
    echo "idle_cpu: quelmont exited with status $status" >&2
    cat "$work/out.txt" >&2
    exit 1
fi
