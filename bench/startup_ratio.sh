#!/usr/bin/env bash
# Start-up time against decoding: the time from launching the game to its
# first frame on the screen, over the time oggdec needs to decode the game's
# five sound files one after another. Both are measured alternately in one
# run, five rounds, and compared by their medians. Goal: at most 0.5.
#
#   bench/startup_ratio.sh [GAME-BINARY] [-n RUNS]
#
# Without a binary, builds the release game in build-bench/. Runs on an Xvfb
# display of its own (1920 × 1080, 24 bits), the game in a temporary working
# directory whose assets are the repository's. The game's sound goes to the
# default driver, as when a player starts it. Ends with the line
#   RESULT startup_ratio <value> <= 0.5
# Other programs compiling at the same time make the figures noisy: check
# `uptime` first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
game=
while [ $# -gt 0 ]; do
    case "$1" in
        -n) runs=$2; shift 2 ;;
        *) game=$1; shift ;;
    esac
done

for tool in Xvfb oggdec cc; do
    command -v "$tool" >/dev/null || { echo "startup_ratio: '$tool' is missing (scripts/setup --bench)" >&2; exit 1; }
done

build="$root/build-bench"
mkdir -p "$build"
if [ -z "$game" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSHARDFALL_TESTS=OFF >/dev/null
    cmake --build "$build" --target shardfall -j2 >/dev/null
    game="$build/shardfall"
fi
game=$(realpath "$game")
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
music="$root/assets/music"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$probe" "$game" "$tmp/work" "$music/intro.ogg" "$music/in_game.ogg" "$music/explosion.ogg" \
    "$music/big_explosion.ogg" "$music/shot.ogg" -n "$runs" | tee "$tmp/out"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
ratio=$(sed -n 's/^RATIO //p' "$tmp/out")
[ -n "$ratio" ] || { echo "startup_ratio: no result" >&2; exit 1; }
echo "RESULT startup_ratio $ratio <= 0.5"
