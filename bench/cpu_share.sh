#!/usr/bin/env bash
# In-game CPU share of the real game beside the floor of the renderer.
#
#   bench/cpu_share.sh BUILD-DIR REPO-ROOT [PAIRS] [SECONDS]
#
# Needs a display (scripts/bench starts Xvfb at 1920 × 1080 and exports
# DISPLAY). Runs PAIRS (default 3) pairs, alternately: the Release game,
# started in a fresh working directory with the repository's assets, a game
# started with Space, then fire held and the ship turning, measured over
# SECONDS (default 10) of play; then the floor program measured over the same
# time. Each run's CPU time is the process's utime + stime from /proc (all
# threads); its frames are counted by the preloaded count_presents module.
# Prints one line per run and at the end:
#   RESULT game_cpu_share <median share of one core>
#   RESULT floor_cpu_share <median>
#   RESULT game_fps <median>  /  RESULT floor_fps <median>
#   RESULT cpu_ratio <median of the pairs' ratios of CPU time per frame>
#   RESULT game_peak_mib / floor_peak_mib <median VmHWM, MiB>
# The ratio is taken per frame so that a busy machine, where a program may
# fall below 60 frames per second, does not flatter the slower one; at 60
# frames per second each it equals the ratio of the CPU shares.
#
# With BASE_GAME set to another build of the game (say, of the commit before
# a change), each round also runs that one, and the RESULT lines add
# base_cpu_share, base_cpu_ratio (base against the floor) and
# game_vs_base (this game's CPU time per frame against the base's).
set -euo pipefail

build=$(realpath "$1")
root=$(realpath "$2")
pairs=${3:-3}
seconds=${4:-10}
game="$build/shardfall"
base=${BASE_GAME:-}
floor="$build/floor"
shim="$build/libcount_presents.so"
for f in "$game" "$floor" "$shim"; do
    [ -e "$f" ] || { echo "cpu_share: $f is missing (build the bench targets first)" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "cpu_share: no DISPLAY" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/shardfall-cpu.XXXXXX")
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    xdotool keyup space Left >/dev/null 2>&1 || true
    rm -rf "$tmp"
}
trap cleanup EXIT

ticks_per_s=$(getconf CLK_TCK)

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# Frames presented so far, from the counter file.
frames() { od -An -t d8 -N 8 "$1" 2>/dev/null | tr -d ' ' || echo 0; }
peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
now_ns() { date +%s%N; }

# Measures process $1 (frame counter $2) over $seconds; prints
# "cpu_share fps cpu_ms_per_frame".
measure() {
    local p=$1 counter=$2 c0 c1 f0 f1 t0 t1
    c0=$(cpu_ticks "$p"); f0=$(frames "$counter"); t0=$(now_ns)
    sleep "$seconds"
    c1=$(cpu_ticks "$p"); f1=$(frames "$counter"); t1=$(now_ns)
    awk -v c="$((c1 - c0))" -v hz="$ticks_per_s" -v f="$((f1 - f0))" -v t="$((t1 - t0))" 'BEGIN {
        wall = t / 1e9; cpu = c / hz
        printf "%.4f %.2f %.3f\n", cpu / wall, f / wall, (f > 0 ? 1000 * cpu / f : 0) }'
}

run_game() {  # BINARY
    local binary=$1 work="$tmp/work" counter="$tmp/game.count" win="" i result peak status
    rm -rf "$work" "$counter"
    mkdir -p "$work"
    ln -s "$root/assets" "$work/assets"
    (cd "$work" && exec env SDL_AUDIODRIVER=dummy LD_PRELOAD="$shim" COUNT_PRESENTS_FILE="$counter" \
        "$binary" >"$tmp/game.out" 2>"$tmp/game.err" </dev/null) &
    pid=$!
    for i in $(seq 200); do
        win=$(xdotool search --onlyvisible --class shardfall 2>/dev/null | tail -n1 || true)
        [ -n "$win" ] && [ "$(frames "$counter")" -gt 10 ] && break
        kill -0 "$pid" 2>/dev/null || { echo "cpu_share: the game ended: $(cat "$tmp/game.err")" >&2; exit 1; }
        sleep 0.1
    done
    [ -n "$win" ] || { echo "cpu_share: no game window" >&2; exit 1; }
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    sleep 0.5
    xdotool key --delay 50 space          # start a game
    sleep 0.5
    xdotool keydown space keydown Left    # fire held, turning
    sleep 2                               # rocks come in
    result=$(measure "$pid" "$counter")
    peak=$(peak_kib "$pid" 2>/dev/null || true)
    if [ -z "$peak" ]; then
        wait "$pid" 2>/dev/null && status=0 || status=$?
        echo "cpu_share: $binary ended during the measurement (status $status): $(cat "$tmp/game.err")" >&2
        exit 1
    fi
    xdotool keyup space keyup Left
    xdotool key Escape
    for i in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
    wait "$pid" 2>/dev/null || true
    pid=
    echo "$result $peak"
}

run_floor() {
    local counter="$tmp/floor.count" i result peak
    rm -f "$counter"
    # It runs until told to stop (SIGTERM ends it as closing its window would).
    env LD_PRELOAD="$shim" COUNT_PRESENTS_FILE="$counter" "$floor" --seconds 600 \
        >"$tmp/floor.out" 2>"$tmp/floor.err" </dev/null &
    pid=$!
    for i in $(seq 200); do
        [ "$(frames "$counter")" -gt 10 ] && break
        kill -0 "$pid" 2>/dev/null || { echo "cpu_share: the floor ended: $(cat "$tmp/floor.err")" >&2; exit 1; }
        sleep 0.1
    done
    sleep 3  # as long as the game waits before it is measured
    result=$(measure "$pid" "$counter")
    peak=$(peak_kib "$pid")
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    echo "$result $peak"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$tmp/runs"
percent() { awk -v s="$1" 'BEGIN { printf "%.1f", 100 * s }'; }
for p in $(seq "$pairs"); do
    read -r gs gf gc gk < <(run_game "$game")
    bs=0 bf=0 bc=0 bk=0
    [ -n "$base" ] && read -r bs bf bc bk < <(run_game "$base")
    read -r fs ff fc fk < <(run_floor)
    ratio=$(awk -v g="$gc" -v f="$fc" 'BEGIN { printf "%.3f", (f > 0 ? g / f : 0) }')
    bratio=$(awk -v g="$bc" -v f="$fc" 'BEGIN { printf "%.3f", (f > 0 ? g / f : 0) }')
    vsbase=$(awk -v g="$gc" -v b="$bc" 'BEGIN { printf "%.3f", (b > 0 ? g / b : 0) }')
    printf 'round %d: game %s %% of a core, %.1f fps, %.2f ms CPU a frame, peak %d MiB | ' \
        "$p" "$(percent "$gs")" "$gf" "$gc" "$((gk / 1024))"
    [ -n "$base" ] && printf 'base %s %%, %.1f fps, %.2f ms, ratio %s | ' "$(percent "$bs")" "$bf" "$bc" "$bratio"
    printf 'floor %s %%, %.1f fps, %.2f ms, peak %d MiB | ratio %s  (load %s)\n' \
        "$(percent "$fs")" "$ff" "$fc" "$((fk / 1024))" "$ratio" "$(cut -d' ' -f1 /proc/loadavg)"
    echo "$gs $gf $gk $fs $ff $fk $ratio $bs $bratio $vsbase" >>"$tmp/runs"
done
col() { awk -v c="$1" '{ print $c }' "$tmp/runs" | median; }
echo "RESULT game_cpu_share $(col 1)"
echo "RESULT floor_cpu_share $(col 4)"
echo "RESULT game_fps $(col 2)"
echo "RESULT floor_fps $(col 5)"
echo "RESULT cpu_ratio $(col 7)"
echo "RESULT game_peak_mib $(awk -v k="$(col 3)" 'BEGIN { printf "%.1f", k / 1024 }')"
echo "RESULT floor_peak_mib $(awk -v k="$(col 6)" 'BEGIN { printf "%.1f", k / 1024 }')"
if [ -n "$base" ]; then
    echo "RESULT base_cpu_share $(col 8)"
    echo "RESULT base_cpu_ratio $(col 9)"
    echo "RESULT game_vs_base $(col 10)"
fi
