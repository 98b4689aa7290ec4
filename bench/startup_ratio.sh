#!/usr/bin/env bash
# Start-up time against the graphics stack's own start: the time from
# launching the game to its first frame on the screen, over the same time of
# the floor program (bench/floor.cpp: the window and renderer made as the
# game makes them, and a filled texture drawn). Both are measured
# alternately in one run, five rounds, and compared by their medians. Goal:
# at most 1.2. Also the most threads the game had at once before its first
# frame. Goal: at most twice the cores and 6.
#
#   bench/startup_ratio.sh [GAME-BINARY [FLOOR-BINARY]] [-n RUNS]
#
# Without binaries, builds the release game and the floor in build-bench/.
# Runs on an Xvfb display of its own (1920 × 1080, 24 bits), the game in a
# temporary working directory whose assets are the repository's. The game's
# sound goes to the default driver, as when a player starts it. Ends with
#   RESULT startup_ratio <value> <= 1.2
#   RESULT startup_threads <most> <= <2 × cores + 6>
# Other programs compiling at the same time make the figures noisy: check
# `uptime` first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
game=
floor=
while [ $# -gt 0 ]; do
    case "$1" in
        -n) runs=$2; shift 2 ;;
        *) if [ -z "$game" ]; then game=$1; else floor=$1; fi; shift ;;
    esac
done

for tool in Xvfb cc; do
    command -v "$tool" >/dev/null || { echo "startup_ratio: '$tool' is missing (scripts/setup --bench)" >&2; exit 1; }
done

build="$root/build-bench"
mkdir -p "$build"
if [ -z "$game" ] || [ -z "$floor" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSHARDFALL_TESTS=OFF -DSHARDFALL_BENCH=ON >/dev/null
    cmake --build "$build" --target shardfall floor -j2 >/dev/null
    game=${game:-$build/shardfall}
    floor=${floor:-$build/floor}
fi
game=$(realpath "$game")
floor=$(realpath "$floor")
probe="$build/startup_ratio_probe"
if [ ! -x "$probe" ] || [ "$root/bench/startup_ratio.c" -nt "$probe" ]; then
    cc -O2 -Wall -Wextra -o "$probe" "$root/bench/startup_ratio.c" -lXext -lX11
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/startup-ratio.XXXXXX")
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    grep -q '^[0-9]\+$' "$tmp/display" 2>/dev/null && break
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$tmp/display")"

mkdir "$tmp/work"
ln -s "$root/assets" "$tmp/work/assets"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$probe" "$game" "$tmp/work" "$floor" -n "$runs" | tee "$tmp/out"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
ratio=$(sed -n 's/^RATIO //p' "$tmp/out")
threads=$(sed -n 's/^MAX threads //p' "$tmp/out")
[ -n "$ratio" ] || { echo "startup_ratio: no result" >&2; exit 1; }
echo "RESULT startup_ratio $ratio <= 1.2"
echo "RESULT startup_threads $threads <= $((2 * $(nproc) + 6))"
