# Helpers for the end-to-end tests: the real game binary on its own Xvfb
# display, driven with real key presses, watched through screenshots.
#
# A test script starts with
#     source "$(dirname "$0")/lib.sh" "$@"
# where the arguments are the path of the shardfall binary and the repo root
# (ctest passes them). It then uses the e2e_* functions and ends with
# e2e_finish, which exits 0 only if every check passed.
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
mkdir -p "$E2E_OUT"

# ------------------------------------------------------------------ output --

e2e_log() { echo "[$E2E_NAME ${SECONDS}s] $*"; }

# A fatal problem of the test itself (not a failed check): stop at once.
e2e_die() {
    echo "[$E2E_NAME] ERROR: $*" >&2
    exit 1
}

e2e_pass() {
    E2E_CHECKS=$((E2E_CHECKS + 1))
    e2e_log "ok: $*"
}

e2e_fail() {
    E2E_CHECKS=$((E2E_CHECKS + 1))
    E2E_FAILED=$((E2E_FAILED + 1))
    echo "[$E2E_NAME] FAILED: $*" >&2
}

# Ends the test: status 0 only when checks ran and none failed.
e2e_finish() {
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
    if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        kill -KILL "$E2E_PID" 2>/dev/null
        wait "$E2E_PID" 2>/dev/null
    fi
    if [ -n "$E2E_XEV_PID" ]; then
        kill "$E2E_XEV_PID" 2>/dev/null
        wait "$E2E_XEV_PID" 2>/dev/null
    fi
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
    fi
    if [ "${E2E_KEEP:-0}" = 1 ]; then
        e2e_log "kept $E2E_TMP"
    else
        rm -rf "$E2E_TMP"
    fi
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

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
    e2e_require Xvfb xdotool xdpyinfo xev import compare identify stdbuf
    [ -x "$E2E_BIN" ] || e2e_die "no game binary at $E2E_BIN"
    local size=${1:-${E2E_SCREEN:-1920x1080}} fdfile="$E2E_TMP/displayfd" i
    [[ $size =~ ^[0-9]+x[0-9]+$ ]] || e2e_die "screen size '$size' is not WIDTHxHEIGHT"
    rm -f "$fdfile"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
        3>"$fdfile" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    for i in $(seq 100); do
        if [ -s "$fdfile" ] && grep -q '^[0-9]\+$' "$fdfile"; then break; fi
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_die "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$fdfile")"
    [ "$DISPLAY" != ":" ] || e2e_die "Xvfb gave no display number"
    xdpyinfo >/dev/null 2>&1 || e2e_die "display $DISPLAY does not answer"
    stdbuf -oL xev -root -event substructure >"$E2E_TMP/windows.log" 2>&1 &
    E2E_XEV_PID=$!
    e2e_log "Xvfb $size on $DISPLAY"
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
    grep -c 'CreateNotify' "$E2E_TMP/windows.log" 2>/dev/null || true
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

# Starts the game in the background in directory $1. Its output goes to
# $E2E_STDOUT and $E2E_STDERR; its pid is $E2E_PID.
e2e_launch() {
    local dir=$1
    E2E_RUN=$((E2E_RUN + 1))
    E2E_STDOUT="$E2E_OUT/$E2E_NAME-run$E2E_RUN.stdout"
    E2E_STDERR="$E2E_OUT/$E2E_NAME-run$E2E_RUN.stderr"
    E2E_STATUS=
    E2E_WIN=
    local lsan=${LSAN_OPTIONS:-}
    if [ -f "$E2E_ROOT/tests/lsan.supp" ]; then
        lsan="suppressions=$E2E_ROOT/tests/lsan.supp:print_suppressions=0${lsan:+:$lsan}"
    fi
    # E2E_AS_PLAYER=1: run as an ordinary user (nobody) when the tests run
    # as root, for whom no file is unreadable and no directory read-only.
    local as_player=()
    if [ "${E2E_AS_PLAYER:-0}" = 1 ] && [ "$(id -u)" = 0 ]; then
        as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    (cd "$dir" && exec env SDL_AUDIODRIVER="$E2E_AUDIODRIVER" LSAN_OPTIONS="$lsan" \
        "${as_player[@]}" "$E2E_BIN" >"$E2E_STDOUT" 2>"$E2E_STDERR" </dev/null) &
    E2E_PID=$!
    e2e_log "started the game (pid $E2E_PID) in $dir"
}

e2e_running() { [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; }

# Waits up to $1 seconds for the game to end; its exit status is then in
# $E2E_STATUS. Returns 1 (and kills the game) when it does not end in time.
e2e_wait_exit() {
    local timeout=$1 i
    for i in $(seq $((timeout * 10))); do
        e2e_running || break
        sleep 0.1
    done
    if e2e_running; then
        kill -KILL "$E2E_PID" 2>/dev/null
        wait "$E2E_PID" 2>/dev/null
        E2E_PID=
        E2E_STATUS=timeout
        return 1
    fi
    wait "$E2E_PID"
    E2E_STATUS=$?
    E2E_PID=
    return 0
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
# time ran out.
e2e_wait_window() {
    local timeout=${1:-$E2E_STARTUP_TIMEOUT} i shot="$E2E_TMP/drawn.png"
    for i in $(seq $((timeout * 4))); do
        if e2e_find_window; then
            import -window root "$shot" 2>/dev/null
            if [ "$(e2e_brightness "$shot")" -gt 0 ]; then
                sleep 0.2
                e2e_find_window
                return $?
            fi
        fi
        e2e_running || return 1
        sleep 0.25
    done
    return 1
}

# ------------------------------------------------------------------- keys --

# Key names are xdotool's (keysyms): space, p, m, e, Escape, Return, KP_Enter,
# Up, Down, Left, Right.

# A real press: down, held for $2 seconds (default 0.1, some ticks), up.
e2e_press() {
    local key=$1 hold=${2:-0.1}
    xdotool keydown "$key" && sleep "$hold" && xdotool keyup "$key"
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
