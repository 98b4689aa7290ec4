# Helpers for the end-to-end tests: the real game binary on its own Xvfb
# display, driven with real key presses, watched through screenshots.
#
# A test script starts with
#     source "$(dirname "$0")/lib.sh" "$@"
# where the arguments are the path of the shardfall binary and the repo root
# (ctest passes them). It then uses the e2e_* functions and ends with
# e2e_finish, which exits 0 only if every check passed. A typical run:
#     e2e_start_x
#     e2e_start_game "$(e2e_workdir_with_assets)" || e2e_finish
#     e2e_press space ...            (keys, screenshots, checks)
#     e2e_quit                       (Escape; it must end with status 0)
#     e2e_check_empty_file "nothing on stderr" "$E2E_STDERR"
# Waits are on conditions (e2e_wait_until and the e2e_wait_* helpers below
# it) polled every E2E_POLL seconds with generous time limits: a state the
# game shows (pixels of a screenshot, a file, a window's geometry), never a
# fixed time, since a loaded machine slows the game's clock (a frame counts
# for at most eight ticks). A fixed sleep is left only where it spaces key
# presses or where nothing observable marks what it waits for; each says so. Independent game starts may run as
# jobs (e2e_job, e2e_jobs_wait), two at a time on an idle machine.
#
# Environment (all optional):
#   E2E_OUT             where screenshots and logs go (default: e2e-shots
#                       beside the binary, that is in the build directory)
#   E2E_AUDIODRIVER     SDL_AUDIODRIVER for the game (default: dummy)
#   E2E_STARTUP_TIMEOUT seconds the game may take to open its window (60)
#   E2E_SCREEN          size of the virtual screen, WIDTHxHEIGHT (1920x1080);
#                       e2e_start_x also takes it as its argument
#   E2E_KEEP            1 keeps the temporary directory
#   E2E_AS_PLAYER       1 runs the game as nobody when the tests run as root
#   E2E_JOBS            how many jobs run at once (default: 2 when the
#                       machine has two cores and half its CPU time is
#                       idle as the first job starts, else 1)
#   E2E_POLL            seconds between two looks at a condition (0.05)

set -u

if [ $# -lt 2 ]; then
    echo "usage: $0 PATH-TO-SHARDFALL REPO-ROOT" >&2
    exit 2
fi

E2E_BIN=$(realpath "$1")
E2E_ROOT=$(realpath "$2")
E2E_NAME=$(basename "$0" .sh)
E2E_OUT=${E2E_OUT:-$(dirname "$E2E_BIN")/e2e-shots}
E2E_AUDIODRIVER=${E2E_AUDIODRIVER:-dummy}
E2E_STARTUP_TIMEOUT=${E2E_STARTUP_TIMEOUT:-60}
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/shardfall-e2e.XXXXXX")
E2E_CHECKS=0
E2E_FAILED=0
E2E_XVFB_PID=
E2E_XEV_PID=
E2E_PID=
E2E_STATUS=
E2E_WIN=
E2E_RUN=0
E2E_STDOUT=
E2E_STDERR=
E2E_XDIR=
E2E_SIZE=
E2E_LOOK=
E2E_LEVEL_INTRO=()
E2E_POLL=${E2E_POLL:-0.05}
E2E_JOBS=${E2E_JOBS:-}
E2E_JOB=
E2E_JOB_PIDS=()
E2E_JOB_NAMES=()
mkdir -p "$E2E_OUT"

# ------------------------------------------------------------------ output --

e2e_log() { echo "[$E2E_NAME${E2E_JOB:+/$E2E_JOB} ${SECONDS}s] $*"; }

# A fatal problem of the test itself (not a failed check): stop at once.
e2e_die() {
    echo "[$E2E_NAME${E2E_JOB:+/$E2E_JOB}] ERROR: $*" >&2
    exit 1
}

e2e_pass() {
    E2E_CHECKS=$((E2E_CHECKS + 1))
    e2e_log "ok: $*"
}

e2e_fail() {
    E2E_CHECKS=$((E2E_CHECKS + 1))
    E2E_FAILED=$((E2E_FAILED + 1))
    echo "[$E2E_NAME${E2E_JOB:+/$E2E_JOB}] FAILED: $*" >&2
}

# Ends the test: status 0 only when checks ran and none failed.
e2e_finish() {
    e2e_jobs_wait
    if [ "$E2E_CHECKS" -eq 0 ]; then
        e2e_die "no checks ran"
    fi
    if [ "$E2E_FAILED" -gt 0 ]; then
        echo "[$E2E_NAME] $E2E_FAILED of $E2E_CHECKS checks failed; screenshots and logs in $E2E_OUT" >&2
        exit 1
    fi
    e2e_log "all $E2E_CHECKS checks passed; screenshots in $E2E_OUT"
    exit 0
}

# --------------------------------------------------------------- clean-up --

e2e_cleanup() {
    local pid
    e2e_stop_pilot
    for pid in "${E2E_JOB_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${E2E_JOB_PIDS[@]}"; do
        wait "$pid" 2>/dev/null
    done
    e2e_stop_x
    if [ "${E2E_KEEP:-0}" = 1 ]; then
        e2e_log "kept $E2E_TMP"
    else
        rm -rf "$E2E_TMP"
    fi
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

# ------------------------------------------------------------------ waits --

# The waits below start no process of their own: on a busy machine every
# process started costs far more wall time than the CPU time it uses.

# Microseconds since the epoch, in E2E_NOW.
e2e_now() { E2E_NOW=${EPOCHREALTIME/[.,]/}; }

# Sleeps $1 seconds (fractions allowed) inside the shell: a read from a pipe
# that nobody writes to times out.
exec {E2E_NAP_FD}<> <(:)
e2e_nap() { read -rt "$1" -u "$E2E_NAP_FD" _ || true; }

# Runs COMMAND every E2E_POLL seconds until it succeeds (status 0) or
# TIMEOUT seconds (fractions allowed) have passed, when it returns 1. COMMAND
# runs at least once.
e2e_wait_until() {  # TIMEOUT COMMAND...
    local whole=${1%%.*} frac= deadline
    [[ $1 == *.* ]] && frac=${1#*.}
    frac=${frac}000000
    e2e_now
    deadline=$((E2E_NOW + 10#${whole:-0} * 1000000 + 10#${frac:0:6}))
    shift
    while ! "$@"; do
        e2e_now
        [ "$E2E_NOW" -lt "$deadline" ] || return 1
        e2e_nap "$E2E_POLL"
    done
}

# ------------------------------------------------------------- the display --

# The Debian package that brings a command the tests use.
e2e_package_of() {
    case "$1" in
        Xvfb) echo xvfb ;;
        xdotool) echo xdotool ;;
        xdpyinfo | xev | xwininfo) echo x11-utils ;;
        import | compare | identify | convert) echo imagemagick ;;
        setpriv) echo util-linux ;;
        oggdec) echo vorbis-tools ;;
        setpriv) echo util-linux ;;
        time) echo time ;;
        awk) echo mawk ;;
        cmp) echo diffutils ;;
        *) echo coreutils ;;
    esac
}

# Stops the test when a command it needs is missing, naming its package
# (`scripts/setup --test` installs them all).
e2e_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 ||
            e2e_die "'$tool' is missing (Debian package $(e2e_package_of "$tool"); scripts/setup --test installs it)"
    done
}

# Starts Xvfb on a free display number, which Xvfb picks itself, and
# exports DISPLAY; the screen is $1 (WIDTHxHEIGHT), else $E2E_SCREEN, else
# 1920x1080, at 24 bits. Also logs every window created on it.
e2e_start_x() {
    e2e_require Xvfb xdotool xdpyinfo xev xprop import compare identify stdbuf
    [ -x "$E2E_BIN" ] || e2e_die "no game binary at $E2E_BIN"
    local size=${1:-${E2E_SCREEN:-1920x1080}} fdfile
    [[ $size =~ ^[0-9]+x[0-9]+$ ]] || e2e_die "screen size '$size' is not WIDTHxHEIGHT"
    # Each display keeps its files apart: jobs run displays side by side.
    E2E_XDIR=$(mktemp -d "$E2E_TMP/display.XXXXXX")
    fdfile="$E2E_XDIR/displayfd"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
        3>"$fdfile" >"$E2E_XDIR/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    e2e_display_known() {
        [ -s "$fdfile" ] && grep -q '^[0-9]\+$' "$fdfile" && return 0
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_die "Xvfb did not start: $(cat "$E2E_XDIR/xvfb.log")"
        return 1
    }
    e2e_wait_until 10 e2e_display_known || e2e_die "Xvfb gave no display number within 10 s"
    export DISPLAY=":$(head -n1 "$fdfile")"
    xdpyinfo >/dev/null 2>&1 || e2e_die "display $DISPLAY does not answer"
    # Window creation, and the root window's properties for e2e_sync_windows.
    # (The log is there before xev, which opens it only once it runs.)
    : >"$E2E_XDIR/windows.log"
    stdbuf -oL xev -root -event substructure -event property >>"$E2E_XDIR/windows.log" 2>&1 &
    E2E_XEV_PID=$!
    e2e_sync_windows || e2e_die "the window log does not answer"
    E2E_SIZE=$size
    e2e_log "Xvfb $size on $DISPLAY"
}

# Waits until the window log holds every event the X server sent before
# this call: a root window property set now comes back through the log
# after them. (It is set again at every tenth look, so that one set before
# the log listened does not stop the wait.)
e2e_sync_windows() {
    local log="$E2E_XDIR/windows.log" before looks=0
    before=$(grep -c '(_SHARDFALL_E2E_MARK)' "$log")
    e2e_mark_arrived() {
        if [ $((looks++ % 10)) = 0 ]; then
            xprop -root -f _SHARDFALL_E2E_MARK 32c -set _SHARDFALL_E2E_MARK 1 2>/dev/null || return 1
        fi
        [ "$(grep -c '(_SHARDFALL_E2E_MARK)' "$log")" -gt "$before" ]
    }
    e2e_wait_until 30 e2e_mark_arrived
}

# Stops the display of e2e_start_x (and the game, if it still runs), so that
# another can start, for example at another size.
e2e_stop_x() {
    if e2e_running; then
        kill -KILL "$E2E_PID" 2>/dev/null
        wait "$E2E_PID" 2>/dev/null
        E2E_PID=
    fi
    if [ -n "$E2E_XEV_PID" ]; then
        kill "$E2E_XEV_PID" 2>/dev/null
        wait "$E2E_XEV_PID" 2>/dev/null
        E2E_XEV_PID=
    fi
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
        E2E_XVFB_PID=
    fi
}

# Windows that were created on the display since e2e_start_x.
e2e_windows_created() {
    grep -c 'CreateNotify' "$E2E_XDIR/windows.log" 2>/dev/null || true
}

# Windows that were mapped (shown) on the display since e2e_start_x. The
# game makes its window hidden while it loads: only a mapped one was seen.
e2e_windows_mapped() {
    grep -c '^MapNotify' "$E2E_XDIR/windows.log" 2>/dev/null || true
}

# ---------------------------------------------------------------- the game --

# A fresh empty working directory; prints its path.
e2e_workdir() {
    local dir
    dir=$(mktemp -d "$E2E_TMP/work.XXXXXX")
    echo "$dir"
}

# A working directory whose `assets` is the repo's; prints its path.
e2e_workdir_with_assets() {
    local dir
    dir=$(e2e_workdir)
    ln -s "$E2E_ROOT/assets" "$dir/assets"
    echo "$dir"
}

# Starts the game in the background in directory DIR, its output going to
# OUT.stdout and OUT.stderr, and sets E2E_SPAWNED to the pid. The game runs
# with the tests' sanitizer and audio settings, under COMMAND-PREFIX if one
# is given (e.g. /usr/bin/time -o FILE), and with E2E_AS_PLAYER=1 as an
# ordinary user (nobody) when the tests run as root, for whom no file is
# unreadable and no directory read-only.
e2e_spawn() {  # DIR OUT [COMMAND-PREFIX...]
    local dir=$1 out=$2
    shift 2
    local lsan=${LSAN_OPTIONS:-}
    if [ -f "$E2E_ROOT/tests/lsan.supp" ]; then
        lsan="suppressions=$E2E_ROOT/tests/lsan.supp:print_suppressions=0${lsan:+:$lsan}"
    fi
    local as_player=()
    if [ "${E2E_AS_PLAYER:-0}" = 1 ] && [ "$(id -u)" = 0 ]; then
        as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all)
    fi
    (cd "$dir" && exec env SDL_AUDIODRIVER="$E2E_AUDIODRIVER" LSAN_OPTIONS="$lsan" \
        "$@" "${as_player[@]}" "$E2E_BIN" >"$out.stdout" 2>"$out.stderr" </dev/null {E2E_NAP_FD}<&-) &
    E2E_SPAWNED=$!
}

# Starts the game (as e2e_spawn) as the test's current game: its output goes
# to $E2E_STDOUT and $E2E_STDERR; its pid is $E2E_PID.
e2e_launch() {  # DIR [COMMAND-PREFIX...]
    local dir=$1 out
    shift
    E2E_RUN=$((E2E_RUN + 1))
    out="$E2E_OUT/$E2E_NAME-${E2E_JOB:+$E2E_JOB-}run$E2E_RUN"
    E2E_STDOUT="$out.stdout"
    E2E_STDERR="$out.stderr"
    E2E_STATUS=
    E2E_WIN=
    e2e_spawn "$dir" "$out" "$@"
    E2E_PID=$E2E_SPAWNED
    e2e_log "started the game (pid $E2E_PID) in $dir"
}

e2e_running() { [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; }
e2e_ended() { ! e2e_running; }

# Waits up to $1 seconds for the game to end; its exit status is then in
# $E2E_STATUS. Returns 1 (and kills the game) when it does not end in time.
e2e_wait_exit() {
    if ! e2e_wait_until "$1" e2e_ended; then
        kill -KILL "$E2E_PID" 2>/dev/null
        wait "$E2E_PID" 2>/dev/null
        E2E_PID=
        E2E_STATUS=timeout
        return 1
    fi
    [ -n "$E2E_PID" ] || return 0
    wait "$E2E_PID"
    E2E_STATUS=$?
    E2E_PID=
    e2e_forgive_lsan_tracer
    return 0
}

# LeakSanitizer's check at exit stops every thread from a tracer of its own,
# and that tracer now and then crashes by itself while the graphics driver's
# threads are parked (a known fault of the sanitizer runtime, seen about once
# in 20 runs): status 1 and exactly these lines, after the game ended well.
# That run's leak check is lost, but the game did nothing wrong: the lines
# move to <run>.stderr.lsan-tracer and the status becomes 0. Any other line
# on stderr keeps the run failed.
e2e_forgive_lsan_tracer() {
    [ "$E2E_STATUS" = 1 ] && [ -s "$E2E_STDERR" ] || return 0
    grep -q '^Tracer caught signal' "$E2E_STDERR" || return 0
    grep -qv -e '^Tracer caught signal [0-9]*: ' -e '^==[0-9]*==LeakSanitizer has encountered a fatal error\.$' \
        -e '^==[0-9]*==HINT: ' "$E2E_STDERR" && return 0
    mv "$E2E_STDERR" "$E2E_STDERR.lsan-tracer"
    : >"$E2E_STDERR"
    E2E_STATUS=0
    e2e_log "note: LeakSanitizer's own tracer crashed at exit; this run's leak check is lost (see $E2E_STDERR.lsan-tracer)"
}

# Finds the game's visible window and gives it the keyboard focus; its id is
# then in $E2E_WIN. Returns 1 when there is none.
e2e_find_window() {
    E2E_WIN=$(xdotool search --onlyvisible --class shardfall 2>/dev/null | tail -n1)
    [ -n "$E2E_WIN" ] || return 1
    xdotool windowfocus --sync "$E2E_WIN" 2>/dev/null
    return 0
}

# Waits until the game's window is visible and its first frames drew more
# than black (SDL may replace its first window while it picks a renderer, so
# the window is looked up again then). Returns 1 if the game ended or the
# time ran out. Screenshots are only taken once a window shows: while the
# game loads, the display is asked only whether its window is there.
e2e_wait_window() {
    local timeout=${1:-$E2E_STARTUP_TIMEOUT} shot="$E2E_XDIR/drawn.png"
    e2e_window_drawn() {
        e2e_running || return 0
        xdotool search --onlyvisible --class shardfall >/dev/null 2>&1 || return 1
        import -window root "$shot" 2>/dev/null
        [ "$(e2e_brightness "$shot")" -gt 0 ]
    }
    E2E_POLL=0.1 e2e_wait_until "$timeout" e2e_window_drawn && e2e_running || return 1
    # SDL may still replace its first window; nothing shows whether it will,
    # so this is a fixed wait.
    sleep 0.2
    e2e_find_window
}

# Waits up to $1 seconds until the screen is more than (nearly) black, as
# e2e_check_not_black asks; returns 1 if it is not.
e2e_wait_not_black() {  # TIMEOUT
    local shot="$E2E_XDIR/lit.png"
    e2e_screen_lit() {
        import -window root "$shot" 2>/dev/null && [ "$(e2e_brightness "$shot")" -gt 5 ]
    }
    E2E_POLL=0.1 e2e_wait_until "$1" e2e_screen_lit
}

# Starts the game in DIR and waits for its window (e2e_launch,
# e2e_wait_window). When none comes, that is a failed check naming WHAT, the
# game is stopped, and the status is 1.
e2e_start_game() {  # DIR [WHAT]
    local what=${2:-the game}
    e2e_launch "$1"
    e2e_wait_window && return 0
    e2e_wait_exit 1
    e2e_fail "$what: no window appeared (status ${E2E_STATUS}); stderr: $(head -c 2000 "$E2E_STDERR")"
    return 1
}

# Ends the game as a player does: Escape, then it must end within 30 s with
# exit status 0 (two checks, named after WHAT when given).
e2e_quit() {  # [WHAT]
    local what=${1:+$1: }
    e2e_press Escape
    e2e_wait_exit 30 || e2e_fail "${what}the game did not end within 30 s of Escape"
    e2e_check_eq "${what}exit status after Escape" "$E2E_STATUS" 0
}

# ------------------------------------------------------------------- jobs --

# Runs FUNCTION ARGS... as a job: in a subshell of its own, beside at most
# E2E_JOBS - 1 others, for independent cases whose checks do not depend on
# wall time (each case may start its own display with e2e_start_x; a display
# it did not start it shares). Its output is shown, and its checks counted,
# when e2e_jobs_wait (or e2e_finish) collects it; jobs are collected in the
# order they started. A job that stops early (e2e_die) is a failed check.
e2e_job() {  # NAME FUNCTION [ARGS...]
    local name=$1
    shift
    [ -n "$E2E_JOBS" ] || e2e_choose_jobs
    while [ ${#E2E_JOB_PIDS[@]} -ge "$E2E_JOBS" ]; do
        e2e_job_collect
    done
    local log="$E2E_TMP/job-$name.log" result="$E2E_TMP/job-$name.result"
    rm -f "$result"
    (
        E2E_JOB=$name E2E_CHECKS=0 E2E_FAILED=0 E2E_RUN=0 E2E_JOB_PIDS=()
        E2E_PID= E2E_XVFB_PID= E2E_XEV_PID=
        trap e2e_stop_x EXIT
        trap 'exit 130' INT TERM
        "$@"
        echo "$E2E_CHECKS $E2E_FAILED" >"$result"
    ) >"$log" 2>&1 &
    E2E_JOB_PIDS+=("$!")
    E2E_JOB_NAMES+=("$name")
}

# Two jobs at once where there are two cores to spare, else one: on a
# machine that is busy already, a second game only slows the first.
e2e_choose_jobs() {
    local cores a b user nice system idle rest busy1 idle1 busy2 idle2
    cores=$(nproc 2>/dev/null || echo 1)
    read -r a user nice system idle rest </proc/stat
    busy1=$((user + nice + system)) idle1=$idle
    e2e_nap 0.5
    read -r b user nice system idle rest </proc/stat
    busy2=$((user + nice + system)) idle2=$idle
    if [ "$cores" -ge 2 ] && [ $((idle2 - idle1)) -ge $((busy2 - busy1)) ]; then
        E2E_JOBS=2
    else
        E2E_JOBS=1
    fi
    e2e_log "jobs run $E2E_JOBS at a time ($cores cores, $((idle2 - idle1)) idle and $((busy2 - busy1)) busy ticks in half a second)"
}

# Collects the oldest running job.
e2e_job_collect() {
    local pid=${E2E_JOB_PIDS[0]} name=${E2E_JOB_NAMES[0]} status checks failed
    E2E_JOB_PIDS=("${E2E_JOB_PIDS[@]:1}")
    E2E_JOB_NAMES=("${E2E_JOB_NAMES[@]:1}")
    wait "$pid"
    status=$?
    cat "$E2E_TMP/job-$name.log"
    if [ "$status" = 0 ] && read -r checks failed 2>/dev/null <"$E2E_TMP/job-$name.result"; then
        E2E_CHECKS=$((E2E_CHECKS + checks))
        E2E_FAILED=$((E2E_FAILED + failed))
    else
        e2e_fail "the case $name stopped early (status $status)"
    fi
}

# Waits for every job and collects it.
e2e_jobs_wait() {
    while [ ${#E2E_JOB_PIDS[@]} -gt 0 ]; do
        e2e_job_collect
    done
}

# ------------------------------------------------------------------- keys --

# Key names are xdotool's (keysyms): space, p, m, e, Escape, Return, KP_Enter,
# Up, Down, Left, Right.

# A real press: down, held for $2 seconds (default 0.1, some ticks), up.
e2e_press() {
    local key=$1 hold=${2:-0.1}
    xdotool keydown "$key" && e2e_nap "$hold" && xdotool keyup "$key"
}

# A quick tap: down and up within milliseconds, often between two ticks.
e2e_tap() { xdotool key --delay 1 "$1"; }

# ------------------------------------------------------------ screenshots --

# Saves the whole screen as $E2E_OUT/<test>-$1.png and prints the path.
e2e_shot() {
    local file="$E2E_OUT/$E2E_NAME-$1.png"
    import -window root "$file" 2>/dev/null || e2e_die "screenshot $file failed"
    echo "$file"
}

# Saves a part of the screen (geometry WxH+X+Y) as $E2E_OUT/<test>-$1.png.
e2e_shot_region() {
    local file="$E2E_OUT/$E2E_NAME-$1.png"
    import -window root -crop "$2" +repage "$file" 2>/dev/null || e2e_die "screenshot $file failed"
    echo "$file"
}

# Mean brightness of an image in per mille (0 black, 1000 white).
e2e_brightness() {
    identify -format '%[fx:int(mean*1000)]' "$1" 2>/dev/null || echo 0
}

# The ink box of a part of an image (geometry WxH+X+Y): pixels whose grey
# level is at least half way to white count as ink. Prints "x0 y0 x1 y1",
# inclusive, in the coordinates of the whole image; prints nothing when the
# part holds no ink.
e2e_ink_box() {
    local geometry=$2 ox oy box
    ox=$(echo "$geometry" | sed 's/^[0-9]*x[0-9]*+\([0-9]*\)+[0-9]*$/\1/')
    oy=$(echo "$geometry" | sed 's/^[0-9]*x[0-9]*+[0-9]*+\([0-9]*\)$/\1/')
    # (A black frame keeps ink at the edge of the part from passing for the
    # background that -trim's box is measured against.)
    box=$(convert "$1" -crop "$geometry" +repage -colorspace gray -threshold 50% \
        -bordercolor black -border 1 -format '%[fx:maxima] %@' info: 2>/dev/null) || return 0
    [ "${box%% *}" != 0 ] || return 0
    echo "${box#* }" | awk -F'[x+]' -v ox="$ox" -v oy="$oy" \
        '{ printf "%d %d %d %d\n", ox + $3 - 1, oy + $4 - 1, ox + $3 + $1 - 2, oy + $4 + $2 - 2 }'
}

# Number of pixels in which two images of one size differ.
e2e_pixels_differing() {
    local n
    # compare writes the count to stderr, large ones as 2.07e+06.
    n=$(compare -metric AE "$1" "$2" null: 2>&1)
    awk -v n="${n%% *}" 'BEGIN { if (n ~ /^[0-9.e+]+$/) printf "%d\n", n; else print -1 }'

}

# Starts openbox on the display and waits until it manages windows.
e2e_start_window_manager() {
    openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    e2e_managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    e2e_wait_until 20 e2e_managing || e2e_die "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
}

e2e_stop_window_manager() {
    [ -n "${E2E_WM_PID:-}" ] || return 0
    kill "$E2E_WM_PID" 2>/dev/null
    wait "$E2E_WM_PID" 2>/dev/null
    E2E_WM_PID=
}

# Opens a second client's window (xev) at GEOMETRY, to take the keyboard
# focus from the game; its id goes to E2E_OTHER_WIN. Closed by
# e2e_close_other_window.
e2e_open_other_window() {  # GEOMETRY
    xev -geometry "$1" -name shardfall-other >/dev/null 2>&1 &
    E2E_OTHER_PID=$!
    E2E_OTHER_WIN=
    e2e_other_shows() {
        E2E_OTHER_WIN=$(xdotool search --onlyvisible --name '^shardfall-other$' 2>/dev/null | head -n1)
        [ -n "$E2E_OTHER_WIN" ]
    }
    e2e_wait_until 10 e2e_other_shows || e2e_die "the second window did not appear"
}

e2e_close_other_window() {
    [ -n "${E2E_OTHER_PID:-}" ] || return 0
    kill "$E2E_OTHER_PID" 2>/dev/null
    wait "$E2E_OTHER_PID" 2>/dev/null
    E2E_OTHER_PID=
}

# --------------------------------------------------------------- watching --

# The waits below look at the screen of e2e_start_x; each leaves its last
# look in E2E_LOOK (a screenshot in E2E_OUT, named after NAME), which the
# check after it can use, and returns 1 when TIMEOUT seconds pass first.

# The game window's size and place as WxH+X+Y (its drawable area, inside
# the window manager's frame when there is one).
e2e_geometry() {
    xwininfo -id "$E2E_WIN" 2>/dev/null | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { printf "%sx%s+%s+%s\n", w, h, x, y }'
}

# Where a part of the game's screen lies on the display, as WxH+X+Y in
# pixels: the part is W x H screen units from (X, Y), and the game's screen
# (1920 units wide, as tall as the picture's shape makes it, centred in it)
# fills AREA (default: the whole display, a full-screen game).
e2e_place() {  # W H X Y [AREA]
    local area=${5:-$E2E_SIZE+0+0} aw ah ax ay
    IFS='x+' read -r aw ah ax ay <<<"$area"
    awk -v w="$1" -v h="$2" -v x="$3" -v y="$4" -v aw="$aw" -v ah="$ah" -v ax="$ax" -v ay="$ay" 'BEGIN {
        p = aw / 1920; lh = int(ah * 1920 / aw); vy = int((ah - int(lh * p)) / 2)
        printf "%dx%d+%d+%d\n", w * p, h * p, ax + x * p, ay + vy + y * p }'
}

# The height of the game's screen in units, when it fills AREA (WxH or
# WxH+X+Y; default the whole display).
e2e_screen_units_high() {  # [AREA]
    local w h
    IFS='x+' read -r w h _ <<<"${1:-$E2E_SIZE}"
    echo $((h * 1920 / w))
}

# Waits until region GEOMETRY differs from IMAGE in at least MIN pixels
# (default 1000, as e2e_check_differ).
e2e_wait_differ() {  # TIMEOUT GEOMETRY IMAGE NAME [MIN]
    e2e_region_differs() {
        E2E_LOOK=$(e2e_shot_region "$3" "$1")
        [ "$(e2e_pixels_differing "$2" "$E2E_LOOK")" -ge "${4:-1000}" ]
    }
    E2E_POLL=0.1 e2e_wait_until "$1" e2e_region_differs "$2" "$3" "$4" "${5:-1000}"
}

# Waits until region GEOMETRY looks exactly as IMAGE.
e2e_wait_same() {  # TIMEOUT GEOMETRY IMAGE NAME
    e2e_region_same() {
        E2E_LOOK=$(e2e_shot_region "$3" "$1")
        [ "$(e2e_pixels_differing "$2" "$E2E_LOOK")" = 0 ]
    }
    E2E_POLL=0.1 e2e_wait_until "$1" e2e_region_same "$2" "$3" "$4"
}

# Waits until region GEOMETRY shows the same pixels in three looks in a row,
# at least a fifth of a second apart: the picture has settled (at sixty
# ticks a second a running game moves something in that time).
e2e_wait_still() {  # TIMEOUT GEOMETRY NAME
    local before="$E2E_XDIR/still-before.png" same=0
    rm -f "$before"
    e2e_region_settled() {
        E2E_LOOK=$(e2e_shot_region "$2" "$1")
        if [ -f "$before" ] && [ "$(e2e_pixels_differing "$before" "$E2E_LOOK")" = 0 ]; then
            same=$((same + 1))
        else
            same=0
        fi
        cp "$E2E_LOOK" "$before"
        [ "$same" -ge 2 ]
    }
    E2E_POLL=0.2 e2e_wait_until "$1" e2e_region_settled "$2" "$3"
}

# Waits until region GEOMETRY has blinked: of the looks at it, the brightest
# and the darkest differ in at least 500 pixels. They are kept as
# $E2E_TMP/NAME-on.png and NAME-off.png; E2E_BRIGHTEST is the brightness of
# the first (per mille).
e2e_wait_blink() {  # TIMEOUT GEOMETRY NAME
    local darkest=100000
    E2E_BRIGHTEST=-1
    e2e_region_blinked() {
        local b
        E2E_LOOK=$(e2e_shot_region "$2-look" "$1")
        b=$(e2e_brightness "$E2E_LOOK")
        if [ "$b" -gt "$E2E_BRIGHTEST" ]; then E2E_BRIGHTEST=$b; cp "$E2E_LOOK" "$E2E_TMP/$2-on.png"; fi
        if [ "$b" -lt "$darkest" ]; then darkest=$b; cp "$E2E_LOOK" "$E2E_TMP/$2-off.png"; fi
        [ "$E2E_BRIGHTEST" -gt "$darkest" ] &&
            [ "$(e2e_pixels_differing "$E2E_TMP/$2-on.png" "$E2E_TMP/$2-off.png")" -ge 500 ]
    }
    E2E_POLL=0.05 e2e_wait_until "$1" e2e_region_blinked "$2" "$3"
}

# The level intro of a full-screen game. Its "LEVEL" picture (360 x 120
# units) stands with its bottom on the screen's middle line, centred; the
# top 40 units of it hold its letters and nothing else of the game but the
# starry background, which repeats every 512 units (a whole number of
# pixels on a display 1920 or 3840 pixels wide), and the ship's nose, which
# stays below them while the ship points up, as each level starts it. One look grabs that band together with the same band
# one repeat of the background to its left and to its right, and sets
# E2E_LEVEL_INTRO to: the pixels in which the picture's band differs from
# the left one, from the right one, the share of its pixels (per mille) that
# are bright (half way to white or more), and that share in the left and in
# the right band.
e2e_level_intro_look() {  # NAME
    local top band part l r
    top=$(($(e2e_screen_units_high) / 2 - 120))
    band=$(e2e_place 1384 40 268 "$top")
    part=$(e2e_place 360 40 0 0)
    part=${part%%+*}
    l=$(e2e_place 512 1 0 0)
    l=${l%%x*}
    r=$(e2e_place 1024 1 0 0)
    r=${r%%x*}
    E2E_LOOK=$(e2e_shot_region "$1" "$band")
    # (The background's band is set against the picture's, pixel by pixel;
    # a pixel off by one level counts.)
    read -r -a E2E_LEVEL_INTRO < <(convert "$E2E_LOOK" -write mpr:band +delete \
        \( \( mpr:band -crop "$part+$l+0" +repage \) \( mpr:band -crop "$part+0+0" +repage \) \
        -compose difference -composite -colorspace gray -threshold 0 \
        -format '%[fx:int(mean*w*h+0.5)] ' -write info: +delete \) \
        \( \( mpr:band -crop "$part+$l+0" +repage \) \( mpr:band -crop "$part+$r+0" +repage \) \
        -compose difference -composite -colorspace gray -threshold 0 \
        -format '%[fx:int(mean*w*h+0.5)] ' -write info: +delete \) \
        \( mpr:band -crop "$part+$l+0" +repage -colorspace gray -threshold 50% \
        -format '%[fx:int(mean*1000)] ' -write info: +delete \) \
        \( mpr:band -crop "$part+0+0" +repage -colorspace gray -threshold 50% \
        -format '%[fx:int(mean*1000)] ' -write info: +delete \) \
        \( mpr:band -crop "$part+$r+0" +repage -colorspace gray -threshold 50% \
        -format '%[fx:int(mean*1000)]\n' -write info: +delete \) \
        xc: null: 2>/dev/null)
}

# Waits until the level intro has come in: its letters show nearly at full
# strength (at full strength 18 to 20 % of the band is bright, starry
# background 0.1 %) and the background is around them (the intro screen's
# logo, in the same place, is wider).
e2e_wait_level_intro() {  # TIMEOUT
    e2e_level_intro_in() {
        e2e_level_intro_look "${E2E_JOB:+$E2E_JOB-}level-intro-look"
        local mid=${E2E_LEVEL_INTRO[2]:-0} left=${E2E_LEVEL_INTRO[3]:-1000} right=${E2E_LEVEL_INTRO[4]:-1000}
        [ "$mid" -ge 150 ] && { [ "$left" -le 10 ] || [ "$right" -le 10 ]; }
    }
    E2E_POLL=0.1 e2e_wait_until "$1" e2e_level_intro_in
}

# Waits, after e2e_wait_level_intro, until the level intro has ended: the
# picture's band is the background again, to the last pixel (the last tick
# of its fade still leaves a thirtieth of it), as either band beside it
# shows (a rock may cross one of them). The game's own clock decides when:
# 200 ticks, which a busy machine stretches.
e2e_wait_level_intro_gone() {  # TIMEOUT
    e2e_level_intro_ended() {
        e2e_level_intro_look "${E2E_JOB:+$E2E_JOB-}level-intro-look"
        [ "${E2E_LEVEL_INTRO[0]:-1}" = 0 ] || [ "${E2E_LEVEL_INTRO[1]:-1}" = 0 ]
    }
    E2E_POLL=0.1 e2e_wait_until "$1" e2e_level_intro_ended
}

# Waits until a game in play shows that it is paused: the hint under the
# pause text ("press P to get back to the rocks") with its P in the key
# colour, #FFCC59, which nothing else of the game in play shows. The hint
# stands under the centre, or, paused during the level intro, under the
# level's number or above its picture, so the whole middle of the screen
# is looked at. AREA is where the game's screen lies on the display (as
# e2e_place).
e2e_wait_paused() {  # TIMEOUT [AREA]
    local where
    where=$(e2e_place 1120 $(($(e2e_screen_units_high "${2:-}") - 60)) 400 30 "${2:-}")
    e2e_pause_hint_shows() {
        E2E_LOOK=$(e2e_shot_region "${E2E_JOB:+$E2E_JOB-}pause-hint-look" "$1")
        [ "$(convert "$E2E_LOOK" -fuzz 8% -fill black +opaque '#FFCC59' -fill white -opaque '#FFCC59' \
            -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null)" -ge 10 ] 2>/dev/null
    }
    E2E_POLL=0.1 e2e_wait_until "$1" e2e_pause_hint_shows "$where"
}

# ----------------------------------------------------------------- flying --
# A game of the first level played to its end at once: tests/e2e/pilot.awk
# flies the ship into the rocks with real key presses, looking at the screen
# of a full-screen game. (The page's tests fly with the same pilot.)

E2E_PILOT_PID=

# One look for the pilot: "look MS HEIGHT", the bright parts of a
# screenshot as ImageMagick lists them (the screen scaled to 480 pixels
# wide), "end".
e2e_field_look() {
    e2e_now
    echo "look $((E2E_NOW / 1000)) $((${E2E_SIZE#*x} * 480 / ${E2E_SIZE%x*}))"
    import -window root ppm:- 2>/dev/null |
        convert ppm:- -scale 480x -colorspace gray -threshold 15% -define connected-components:verbose=true \
            -define connected-components:area-threshold=15 -connected-components 8 null: 2>/dev/null
    echo end
}

# TICKS of the game as seconds, for xdotool's sleep.
e2e_ticks_s() {
    local ms=$(($1 * 50 / 3))
    printf '%d.%03d' $((ms / 1000)) $((ms % 1000))
}

# Lets the pilot fly the ship of a game of the first level under way, at rest
# with its nose up (as every level starts), until COMMAND succeeds, which is
# asked whenever no life icon shows, or until TIMEOUT seconds have passed
# (status 1). Up, Left and Right are let go at the end. What the pilot saw
# goes to $E2E_OUT/<test>-pilot.log.looks, what it made of it and did to
# <test>-pilot.log.
e2e_fly_until() {  # TIMEOUT COMMAND...
    local timeout=$1 log="$E2E_OUT/$E2E_NAME-pilot.log" deadline turn thrust icons up=0 keys done=1 to from
    shift
    e2e_now
    deadline=$((E2E_NOW + timeout * 1000000))
    coproc E2E_PILOT_PROC { exec awk -W interactive -f "$E2E_ROOT/tests/e2e/pilot.awk" 2>>"$log"; }
    E2E_PILOT_PID=$E2E_PILOT_PROC_PID
    # (Copies of the pilot's pipes, which a pipeline's parts can use too.)
    exec {to}>&"${E2E_PILOT_PROC[1]}" {from}<&"${E2E_PILOT_PROC[0]}"
    : >"$log"
    : >"$log.looks"
    while :; do
        e2e_field_look | tee -a "$log.looks" >&"$to"
        read -r turn thrust icons <&"$from" || break
        if [ "$icons" = 0 ] && "$@"; then done=0; break; fi
        keys=()
        if [ "$thrust" -ge 0 ] && [ "$up" = 1 ]; then keys+=(keyup Up); up=0; fi
        if [ "$turn" -gt 0 ]; then keys+=(keydown Right sleep "$(e2e_ticks_s "$turn")" keyup Right); fi
        if [ "$turn" -lt 0 ]; then keys+=(keydown Left sleep "$(e2e_ticks_s $((-turn)))" keyup Left); fi
        if [ "$thrust" -lt 0 ] && [ "$up" = 0 ]; then keys+=(keydown Up); up=1; fi
        if [ "$thrust" -gt 0 ]; then keys+=(keydown Up sleep "$(e2e_ticks_s "$thrust")" keyup Up); fi
        [ ${#keys[@]} = 0 ] || xdotool "${keys[@]}"
        e2e_now
        [ "$E2E_NOW" -lt "$deadline" ] || break
    done
    xdotool keyup Up keyup Left keyup Right
    exec {to}>&- {from}<&-
    e2e_stop_pilot
    return $done
}

e2e_stop_pilot() {
    [ -n "$E2E_PILOT_PID" ] || return 0
    kill "$E2E_PILOT_PID" 2>/dev/null
    wait "$E2E_PILOT_PID" 2>/dev/null
    E2E_PILOT_PID=
}

# ------------------------------------------------------ raw sound output --
# The game's sound as SDL's disk audio driver writes it: 16-bit stereo at
# 44,100 Hz, raw, offsets in bytes.

E2E_RAW_BYTES_PER_SECOND=176400

# A track of the game's assets decoded by oggdec into that same raw form
# (TRACK: a name under assets/music, without ".ogg"); dies when it cannot.
e2e_raw_decode() {  # TRACK OUT
    oggdec -Q -R -b 16 -e 0 -s 1 -o "$2" "$E2E_ROOT/assets/music/$1.ogg" ||
        e2e_die "oggdec cannot decode the $1 track"
}

# Size of the output file in bytes, cut to whole frames.
e2e_raw_size() {  # FILE
    local n
    n=$(stat -c %s "$1" 2>/dev/null || echo 0)
    echo $((n / 4 * 4))
}

# Largest absolute sample in bytes [FROM, TO) of a raw 16-bit file.
e2e_raw_peak() {  # FILE FROM TO
    local file=$1 from=$2 to=$3
    [ "$to" -gt "$from" ] || { echo -1; return; }
    tail -c +$((from + 1)) "$file" | head -c $((to - from)) | od -An -v -td2 |
        awk 'BEGIN { m = 0 } { for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m }'
}

# Offset of the first non-zero sample at or after byte FROM, or -1.
e2e_raw_first_sound() {  # FILE FROM
    local file=$1 from=$2
    tail -c +$((from + 1)) "$file" | od -An -v -td2 -w2 |
        awk -v from="$from" '$1 != 0 { print from + (NR - 1) * 2; found = 1; exit } END { if (!found) print -1 }'
}

# Whether LEN bytes of FILE-A at OFF-A equal those of FILE-B at OFF-B.
e2e_raw_same() {  # FILE-A OFF-A FILE-B OFF-B LEN
    cmp -s <(tail -c +$(($2 + 1)) "$1" | head -c "$5") <(tail -c +$(($4 + 1)) "$3" | head -c "$5")
}

# Waits (up to 20 s, and while the game runs) until the output file holds
# BYTES bytes.
e2e_raw_wait() {  # FILE BYTES
    local file=$1 want=$(($2))
    e2e_raw_done() { [ "$(e2e_raw_size "$file")" -ge "$want" ] || e2e_ended; }
    e2e_wait_until 20 e2e_raw_done && [ "$(e2e_raw_size "$file")" -ge "$want" ]
}

# ---------------------------------------------------------------- checks --

e2e_check() {  # DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then e2e_pass "$what"; else e2e_fail "$what"; fi
}

e2e_check_eq() {  # DESCRIPTION ACTUAL EXPECTED
    if [ "$2" = "$3" ]; then e2e_pass "$1"; else e2e_fail "$1: got '$2', expected '$3'"; fi
}

e2e_check_empty_file() {  # DESCRIPTION FILE
    if [ ! -s "$2" ]; then
        e2e_pass "$1"
    else
        e2e_fail "$1: $2 holds: $(head -c 2000 "$2")"
    fi
}

e2e_check_no_file() {  # DESCRIPTION PATH
    if [ ! -e "$2" ]; then e2e_pass "$1"; else e2e_fail "$1: $2 exists"; fi
}

e2e_check_lines() {  # DESCRIPTION FILE COUNT
    local n
    n=$(wc -l <"$2")
    if [ "$n" -eq "$3" ]; then
        e2e_pass "$1"
    else
        e2e_fail "$1: $n lines instead of $3 in $2: $(head -c 2000 "$2")"
    fi
}

e2e_check_match() {  # DESCRIPTION FILE EXTENDED-REGEX (every line must match)
    if [ -s "$2" ] && ! grep -qvE "$3" "$2"; then
        e2e_pass "$1"
    else
        e2e_fail "$1: $2 does not match /$3/: $(head -c 2000 "$2")"
    fi
}

e2e_check_not_black() {  # DESCRIPTION IMAGE
    local b
    b=$(e2e_brightness "$2")
    if [ "$b" -gt 5 ]; then e2e_pass "$1"; else e2e_fail "$1: $2 is (nearly) black ($b‰)"; fi
}

e2e_check_differ() {  # DESCRIPTION IMAGE-A IMAGE-B [MIN-PIXELS]
    local n
    n=$(e2e_pixels_differing "$2" "$3")
    if [ "$n" -ge "${4:-1000}" ] 2>/dev/null; then
        e2e_pass "$1"
    else
        e2e_fail "$1: $2 and $3 differ in only ${n} pixels"
    fi
}

e2e_check_same() {  # DESCRIPTION IMAGE-A IMAGE-B
    local n
    n=$(e2e_pixels_differing "$2" "$3")
    if [ "$n" = 0 ]; then e2e_pass "$1"; else e2e_fail "$1: $2 and $3 differ in ${n} pixels"; fi
}

e2e_check_alive() {  # DESCRIPTION
    if e2e_running; then
        e2e_pass "$1"
    else
        wait "$E2E_PID" 2>/dev/null
        e2e_fail "$1: the game ended with status $?; stderr: $(head -c 2000 "$E2E_STDERR")"
    fi
}
