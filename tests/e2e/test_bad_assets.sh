# A damaged asset stops the real game with exactly one dated line naming the
# file, exit status 1, no window shown, no sanitizer report, quickly and in bounded
# memory: every kind of asset (the first and the last picture, the ship's
# outline, the first and the last sound) × every kind of damage (missing,
# empty, cut in half, random bytes, another format under the name, a
# directory in its place, unreadable), and files whose headers lie: a
# picture claiming 30000 × 30000 pixels, one whose 109 bytes claim 8192 × 8192
# (which must cost less than 100 MB beyond an ordinary damaged picture), a
# sound at 1 Hz and a sound whose
# length claims 2^52 frames; and pictures whose chunks are sound but whose
# image data is not, about which the image library would print lines of its
# own (a game that refused none of them would print two lines, or start).
#
# Then files that look damaged or costly but that the game must take: it
# shows its window, prints nothing and ends with status 0 on Escape, within
# a peak resident size held against that of a start with the repository's
# own assets, run just before them: a picture whose image data goes on past
# its last row (the image library warns about it and takes the rows), and 19
# min 50 s of stereo silence at 192 kHz, 239 KB, which may cost no more than
# its 210 MB decoded at 44,100 Hz and 50 MB besides (held whole at its own
# rate it would be 914 MB). As each shows a window, these run one after the
# other on a display of their own, as one job that runs beside the cases
# above, taking none of their turns.
#
# Each case runs in a working directory of its own whose assets are links to
# the repository's, but for the damaged file. "Quickly" is CPU time (user +
# system, from GNU time), at most 5 s, which a busy machine does not inflate
# the way it does wall time; a case that has not ended after 60 s of wall
# time is killed and fails. Memory is the peak resident size from GNU time
# (%M), at most 500 MB, sanitizer shadow memory included. "Unreadable" runs
# the game as user nobody when the test runs as root, who could read any file.
# A game that hangs leaves its threads' stacks in <case>.hang (with gdb).
# As no check depends on wall time, the cases run as jobs (e2e_job), two at
# a time on an idle machine, on one display; a window shown by either of two
# cases running side by side is counted against both, and the last check
# counts every window. (The game makes its window hidden while the assets
# load and shows it only once all have loaded: a window shown, mapped, is
# what must never happen here.)
source "$(dirname "$0")/lib.sh" "$@"

e2e_require setpriv awk
[ -x /usr/bin/time ] || e2e_die "'/usr/bin/time' is missing (Debian package time; scripts/setup --test installs it)"

e2e_start_x

readonly kCpuLimit=5          # seconds
readonly kMemoryLimitKb=512000  # 500 MB
readonly kWallLimit=60        # seconds
bad="$E2E_ROOT/tests/data/bad_assets"

# A working directory whose assets are links to the repository's; prints it.
workdir_with_links() {
    local dir sub
    dir=$(e2e_workdir)
    chmod 755 "$dir"
    for sub in images music polylines; do
        mkdir -p "$dir/assets/$sub"
        ln -s "$E2E_ROOT/assets/$sub"/* "$dir/assets/$sub/"
    done
    chmod -R go+rX "$dir/assets"  # the unreadable case runs as another user
    echo "$dir"
}

# 4096 bytes from a fixed seed.
random_bytes() {
    awk 'BEGIN { srand(7); for (i = 0; i < 4096; i++) printf "%c", int(rand() * 256) }'
}

# Puts damage $2 at path $1 (relative to the working directory $3).
damage() {
    local file=$3/$1 kind=$2 real=$E2E_ROOT/$1
    rm -f "$file"
    case "$kind" in
        missing) ;;
        empty) : >"$file" ;;
        truncated) head -c "$(($(stat -c %s "$real") / 2))" "$real" >"$file" ;;
        random) random_bytes >"$file" ;;
        other_format)
            case "$1" in
                *.png) cp "$E2E_ROOT/assets/music/shot.ogg" "$file" ;;
                *) cp "$E2E_ROOT/assets/images/bullet.png" "$file" ;;
            esac ;;
        directory) mkdir "$file" ;;
        unreadable) cp "$real" "$file" && chmod 000 "$file" ;;
        huge_picture) cp "$bad/huge_30000.png" "$file" ;;
        bomb_8192 | png_*) cp "$bad/$kind.png" "$file" ;;
        rate_1hz) cp "$bad/rate_1hz.ogg" "$file" ;;
        length_2e52) cp "$bad/length_2e52.ogg" "$file" ;;
        *) e2e_die "unknown damage $kind" ;;
    esac
}

# Runs the game in $1; sets STATUS, CPU (seconds), RSS_KB, STDERR_FILE. A
# game still running after kWallLimit seconds is killed (status 137), after
# its threads' stacks went to <case>.hang when gdb is there to take them.
run_game() {
    local dir=$1 name=$2 as_nobody=$3
    local prefix="$E2E_OUT/$E2E_NAME-$name"
    STDERR_FILE="$prefix.stderr"
    E2E_AS_PLAYER=$as_nobody e2e_spawn "$dir" "$prefix" /usr/bin/time -f '%U %S %M' -o "$prefix.time"
    local timer=$E2E_SPAWNED game
    timer_ended() { ! kill -0 "$timer" 2>/dev/null; }
    if ! e2e_wait_until "$kWallLimit" timer_ended; then
        game=$(pgrep -P "$timer" | head -n1)
        if [ -n "$game" ] && command -v gdb >/dev/null; then
            gdb -batch -p "$game" -ex 'thread apply all bt' >"$prefix.hang" 2>&1
        fi
        [ -n "$game" ] && kill -KILL "$game"
    fi
    wait "$timer"
    STATUS=$?
    read -r user sys RSS_KB < <(tail -n1 "$prefix.time")
    CPU=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
}

# One case: damage $2 at asset $1; the fatal line must name $1. The peak
# resident size may be at most $3 KB (default kMemoryLimitKb).
check_case() {
    local asset=$1 kind=$2 memory_limit_kb=${3:-$kMemoryLimitKb} dir name windows_before
    name="$(basename "$asset" | tr . _)-$kind"
    dir=$(workdir_with_links)
    damage "$asset" "$kind" "$dir"
    windows_before=$(e2e_windows_mapped)
    run_game "$dir" "$name" "$([ "$kind" = unreadable ] && echo 1 || echo 0)"
    e2e_sync_windows || e2e_die "the window log does not answer"
    local problems=()
    [ "$STATUS" = 1 ] || problems+=("exit status $STATUS")
    local lines
    lines=$(wc -l <"$STDERR_FILE")
    [ "$lines" = 1 ] || problems+=("$lines lines on stderr")
    local pattern="^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} .*${asset//./\\.}"
    grep -qE "$pattern" "$STDERR_FILE" || problems+=("the line does not name $asset")
    awk -v c="$CPU" -v l="$kCpuLimit" 'BEGIN { exit !(c <= l) }' || problems+=("${CPU} s of CPU time")
    [ "${RSS_KB:-0}" -le "$memory_limit_kb" ] 2>/dev/null || problems+=("peak ${RSS_KB} KB resident")
    [ "$(e2e_windows_mapped)" = "$windows_before" ] || problems+=("a window was shown")
    if [ ${#problems[@]} -eq 0 ]; then
        e2e_pass "$name: $(cut -c21- "$STDERR_FILE") (${CPU} s CPU, $((RSS_KB / 1024)) MB)"
    else
        e2e_fail "$name: ${problems[*]}; stderr: $(head -c 1500 "$STDERR_FILE")"
    fi
}

# One file the game must take: asset $1 replaced by the file $2 of
# tests/data/bad_assets (none: the repository's own assets). The game must
# show its window, print nothing on stderr and end with status 0 on Escape,
# within a peak resident size of $3 KB; sets RSS_KB. CPU time is not held:
# the silence at 192 kHz takes seconds to decode, and more under the
# sanitizers.
check_accepted() {
    local asset=$1 file=$2 memory_limit_kb=$3 name dir prefix game problems=() lines user sys
    name=${file:-own_assets}
    name=${name%.*}
    dir=$(workdir_with_links)
    if [ -n "$file" ]; then
        rm -f "$dir/$asset"
        cp "$bad/$file" "$dir/$asset"
    fi
    prefix="$E2E_OUT/$E2E_NAME-$name"
    rm -f "$prefix.time"
    e2e_launch "$dir" /usr/bin/time -f '%U %S %M' -o "$prefix.time"
    if e2e_wait_window; then
        game=$(pgrep -P "$E2E_PID" | head -n1)
        e2e_press Escape
        if ! e2e_wait_exit 30; then
            [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
            problems+=("it did not end within 30 s of Escape")
        fi
    else
        game=$(pgrep -P "$E2E_PID" | head -n1)
        e2e_wait_exit 1 || { [ -n "$game" ] && kill -KILL "$game" 2>/dev/null; }
        problems+=("no window appeared")
    fi
    [ "$E2E_STATUS" = 0 ] || problems+=("exit status $E2E_STATUS")
    lines=$(wc -l <"$E2E_STDERR")
    [ "$lines" = 0 ] || problems+=("$lines lines on stderr")
    RSS_KB=
    [ -f "$prefix.time" ] && read -r user sys RSS_KB < <(tail -n1 "$prefix.time")
    [ "${RSS_KB:-0}" -gt 0 ] && [ "$RSS_KB" -le "$memory_limit_kb" ] 2>/dev/null ||
        problems+=("peak ${RSS_KB:-unknown} KB resident (at most $memory_limit_kb)")
    if [ ${#problems[@]} -eq 0 ]; then
        e2e_pass "$name taken: $((RSS_KB / 1024)) MB at peak (at most $((memory_limit_kb / 1024)))"
    else
        e2e_fail "$name: ${problems[*]}; stderr: $(head -c 1500 "$E2E_STDERR")"
    fi
}

readonly kDecodedSilenceKb=205000  # 1190 s at 176,400 bytes a second
readonly kMarginKb=51200           # 50 MB
check_all_accepted() {
    e2e_start_x
    check_accepted "" "" "$kMemoryLimitKb"
    local own_kb=${RSS_KB:-$kMemoryLimitKb}
    check_accepted assets/images/asteroid.png png_too_much_data.png $((own_kb + kMarginKb))
    check_accepted assets/music/intro.ogg silence_192khz_19m50s.ogg $((own_kb + kDecodedSilenceKb + kMarginKb))
}
# First, as the longest job, and beside the others rather than in their
# turn: on its own display it is in no case's way, and what it costs them is
# CPU time, held against each game's own (not wall time, which would grow).
e2e_job taken check_all_accepted
E2E_JOBS=$((E2E_JOBS + 1))

for asset in assets/images/asteroid.png assets/images/level.png assets/polylines/raumschiff.poly.json \
    assets/music/intro.ogg assets/music/shot.ogg; do
    for kind in missing empty truncated random other_format directory unreadable; do
        e2e_job "$(basename "$asset")-$kind" check_case "$asset" "$kind"
    done
done
e2e_job huge_picture check_case assets/images/asteroid.png huge_picture
# The 109-byte picture that claims 8192 × 8192 pixels must cost less than
# 100 MB of its own: its peak is held against that of the same picture cut in
# half, run just before it. Both fail at the same point of start-up, where
# the sounds decoding and the display starting in the background hold what
# they hold whatever the picture.
check_bomb() {
    check_case assets/images/asteroid.png truncated
    check_case assets/images/asteroid.png bomb_8192 $((RSS_KB + 102400))
}
e2e_job bomb_8192 check_bomb
# The files of tests/data/bad_assets named after their image data's fault.
for kind in png_not_zlib png_too_little_data png_bad_filter png_bad_checksum \
    png_window_too_large png_window_too_small png_preset_dictionary png_data_after_end; do
    e2e_job "$kind" check_case assets/images/asteroid.png "$kind"
done
e2e_job rate_1hz check_case assets/music/intro.ogg rate_1hz
e2e_job length_2e52 check_case assets/music/in_game.ogg length_2e52
e2e_jobs_wait

e2e_sync_windows || e2e_die "the window log does not answer"
e2e_check_eq "no window was shown in any case" "$(e2e_windows_mapped)" 0
e2e_finish
