#!/usr/bin/env bash
# Proves that pictures are unchanged: renders the deterministic scenes of
# bench/frame_shots.cpp with the code of a base commit and with the working
# tree, each under its own Xvfb at several screen sizes, and compares the
# screenshots pixel for pixel.
#
#   bench/frame_check.sh [BASE]     (default BASE: main)
#
# The base must contain bench/frame_shots.cpp. Both builds are Release builds:
# the base in a git worktree of its own under build-bench/ (kept, so that
# checking against the same base again builds nothing), the working tree in
# build-bench/. Screenshots stay in build-bench/frame-check/. A frame that
# differs is reported with its count of differing pixels and the largest
# difference of one colour channel. Exit status 0 when every scene at every
# size is identical, 1 otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base=${1:-main}
sizes=(1920x1080 1366x768 1280x1024)
out="$root/build-bench/frame-check"
jobs=${JOBS:-2}
source "$root/bench/xvfb.sh"

commit=$(git -C "$root" rev-parse --verify "$base^{commit}")
basedir="$root/build-bench/base-${commit:0:12}"
trap bench_stop_x EXIT

build() {  # SOURCE-DIR BUILD-DIR
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DSHARDFALL_TESTS=OFF -DSHARDFALL_BENCH=ON >/dev/null
    cmake --build "$2" -j"$jobs" --target frame_shots >/dev/null
}

# Runs frame_shots (built in $1) with the assets of the repository $2, in a
# fresh working directory (no stored table or sound setting), and saves each
# scene as $3/NAME.png.
shoot() {
    local bin=$1/frame_shots dest=$3 work=$3/work word name pid
    mkdir -p "$work"
    ln -s "$2/assets" "$work/assets"
    coproc SHOTS { cd "$work" && exec env SDL_AUDIODRIVER=dummy "$bin" 2>"$dest/stderr"; }
    pid=$SHOTS_PID
    while read -r word name <&"${SHOTS[0]}"; do
        [ "$word" = ready ] || continue
        sleep 0.3
        import -window root "$dest/$name.png"
        echo next >&"${SHOTS[1]}"
    done
    wait "$pid" || { echo "frame_shots failed: $(cat "$dest/stderr")" >&2; return 1; }
}

echo "building the base ($base, ${commit:0:12}) and the working tree"
mkdir -p "$root/build-bench"
if [ ! -d "$basedir" ]; then
    git -C "$root" worktree prune
    git -C "$root" worktree add --detach "$basedir" "$commit" >/dev/null
fi
[ -f "$basedir/bench/frame_shots.cpp" ] || { echo "the base has no bench/frame_shots.cpp" >&2; exit 1; }
build "$basedir" "$basedir/build"
build "$root" "$root/build-bench"

rm -rf "$out"
differ=0
scenes=0
largest=0
for size in "${sizes[@]}"; do
    bench_start_x "$size"
    shoot "$basedir/build" "$basedir" "$out/$size/base"
    shoot "$root/build-bench" "$root" "$out/$size/new"
    bench_stop_x
    for a in "$out/$size/base"/*.png; do
        name=$(basename "$a")
        b="$out/$size/new/$name"
        scenes=$((scenes + 1))
        if [ ! -f "$b" ]; then
            echo "$size $name: missing in the new run"; differ=$((differ + 1)); continue
        fi
        n=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
        if [ "${n%% *}" = 0 ]; then
            echo "$size ${name%.png}: identical"
        else
            # The largest difference of one colour channel, in 1/255.
            most=$(convert "$a" "$b" -compose difference -composite -separate -evaluate-sequence max \
                -format '%[fx:round(255 * maxima)]' info: 2>/dev/null || echo '?')
            echo "$size ${name%.png}: $n pixels differ, by at most $most of 255"; differ=$((differ + 1))
            largest=$(( ${most/\?/255} > largest ? ${most/\?/255} : largest ))
        fi
    done
done
echo "RESULT frames_differing $differ of $scenes"
echo "RESULT largest_difference $largest of 255"
[ "$differ" -eq 0 ]
