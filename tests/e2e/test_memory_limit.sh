# The game under a limit on its address space (`ulimit -v`), as a player's
# shell or a desktop session may set one: each start either opens the
# window and plays (Space starts a game, its level intro comes in, Escape
# ends it with status 0 and nothing on stderr) or, when the sounds or
# pictures cannot be had within the limit, ends with exactly one dated line
# and status 1. Never a signal, never a hang. Each limit of the table runs
# three times: what runs out first depends on how the decoding threads
# interleave.
#
# The binary must be built without the sanitizers: AddressSanitizer
# reserves terabytes of address space for its shadow and cannot start under
# any of these limits (ctest passes the build's plain game for this test).
source "$(dirname "$0")/lib.sh" "$@"

readonly kRuns=3
# Limits in KiB, as `ulimit -v` takes them: 100 MB, 300 MB, 500 MB, 1 GB, 3 GB.
readonly kLimits=(102400 307200 512000 1048576 3145728)

if ldd "$E2E_BIN" 2>/dev/null | grep -q 'libasan'; then
    e2e_die "$E2E_BIN is built with AddressSanitizer, which cannot start under a limit on its address space"
fi

e2e_start_x

# Started through a shell that sets the limit and then becomes the game.
limited=(bash -c 'ulimit -v "$0" && exec "$@"')

# One start under limit $1 (KiB), run $2.
check_start() {
    local kb=$1 run=$2 what="$(($1 / 1024)) MB, run $2" lines
    e2e_launch "$(e2e_workdir_with_assets)" "${limited[@]}" "$kb"
    if e2e_wait_window; then
        e2e_press space
        e2e_check "$what: the window opened and a game starts" e2e_wait_level_intro 30
        [ "$run" = 1 ] && e2e_shot "$((kb / 1024))mb" >/dev/null
        e2e_press Escape
        e2e_wait_exit 30 || e2e_fail "$what: the game did not end within 30 s of Escape"
        e2e_check_eq "$what: exit status after Escape" "$E2E_STATUS" 0
        e2e_check_empty_file "$what: nothing on stderr" "$E2E_STDERR"
    else
        e2e_wait_exit 30 || e2e_fail "$what: the game neither opened its window nor ended"
        e2e_check_eq "$what: without a window, exit status 1 (not a signal)" "$E2E_STATUS" 1
        lines=$(wc -l <"$E2E_STDERR")
        e2e_check_eq "$what: one line on stderr" "$lines" 1
        e2e_check_match "$what: the line is dated" "$E2E_STDERR" \
            '^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} .+'
        e2e_log "$what: $(cut -c21- "$E2E_STDERR")"
    fi
}

for kb in "${kLimits[@]}"; do
    for run in $(seq 1 "$kRuns"); do
        check_start "$kb" "$run"
    done
done

e2e_finish
