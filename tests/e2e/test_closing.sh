# The game closed other than through Escape keeps what the player changed.
# For each way out (the window closed as its close button does, Alt+F4
# under a window manager, openbox; SIGTERM; SIGINT; SIGHUP), in a game of
# its own: a volume and a key changed on the options screen are in
# volume.json and controls.json (the volumes moved out of an earlier
# version's audio_settings.json, which keeps "Muted" alone), and a name half
# typed is in highscore.json; each start ends with status 0 and nothing on
# stderr. Escape during the name entry saves nothing. Then a limit on the
# size of files (ulimit -f 0): M's save fails and the game goes on, and
# Escape ends it with status 0.
#
# The name entry comes quickly: the table starts empty ([]: it takes any
# score) and the ship's outline is so large that the first rocks of each
# life run into it. The ways out are independent starts: they run as jobs
# (e2e_job), each on a display of its own.
source "$(dirname "$0")/lib.sh" "$@"
e2e_require openbox env od

# Regions of the 1920 x 1080 screen: the backdrop of the intro and the
# outro (1920 x 360) fills the bottom from y = 720.
BACKDROP_LOW=1920x280+0+800

# A working directory with the repository's assets but a ship's outline
# that zigzags across the whole field, 80 times the ship's size, and an
# empty highscore table.
workdir_for_a_quick_end() {
    local dir a
    dir=$(e2e_workdir)
    mkdir -p "$dir/assets/polylines"
    for a in "$E2E_ROOT"/assets/*; do
        [ "$(basename "$a")" = polylines ] || ln -s "$a" "$dir/assets/$(basename "$a")"
    done
    seq -40 40 | awk 'BEGIN { printf "[" } { printf "%s{\"X\": %d, \"Y\": %d}", (NR > 1 ? ", " : ""), (NR % 2 ? -40 : 40), $1 }
        END { printf "]" }' >"$dir/assets/polylines/raumschiff.poly.json"
    printf '[]' >"$dir/highscore.json"
    echo "$dir"
}

# Starts the game in DIR with SIGINT at its default, as a game started from
# a terminal has it (a shell's background job ignores it, and SDL then
# leaves it ignored).
start() {  # DIR WHAT
    e2e_launch "$1" env --default-signal=INT
    e2e_wait_window && return 0
    e2e_wait_exit 1
    e2e_fail "$2: no window appeared (status ${E2E_STATUS}); stderr: $(head -c 2000 "$E2E_STDERR")"
    return 1
}

# Ends the game the way WAY names; it must end within 30 s with status 0.
close_by() {  # WAY WHAT
    case "$1" in
        window) xdotool key alt+F4 ;;  # openbox closes the window as its close button does
        escape) e2e_press Escape ;;
        *) kill -s "$1" "$E2E_PID" ;;
    esac
    e2e_wait_exit 30 || e2e_fail "$2: the game did not end within 30 s"
    e2e_check_eq "$2: exit status" "$E2E_STATUS" 0
    e2e_check_empty_file "$2: nothing on stderr" "$E2E_STDERR"
}

# The options screen: the music from 6 down to 5, fire onto Left Ctrl; then
# the game is closed there.
options_closed_by() {  # WAY
    local what="options, closed by $1" dir intro
    dir=$(e2e_workdir_with_assets)
    printf '{"Muted": false, "MusicVolume": 6, "EffectsVolume": 4}' >"$dir/audio_settings.json"
    start "$dir" "$what" || return 0
    e2e_wait_not_black 30 || e2e_die "$what: the intro never showed"
    intro=$(e2e_shot "$E2E_JOB-intro")
    e2e_press o
    e2e_wait_differ 30 1920x1080+0+0 "$intro" "$E2E_JOB-options" 1000 || e2e_fail "$what: O opened no options screen"
    e2e_press Left  # the music volume, the first item
    # Down to "fire": effects, sound, window, turn left, turn right, thrust.
    for _ in 1 2 3 4 5 6 7; do e2e_press Down 0.05; e2e_nap 0.05; done
    e2e_press Return
    e2e_nap 0.3
    e2e_press Control_L
    e2e_nap 0.3  # nothing shows when the tick has taken the key: a fixed wait
    e2e_shot "$E2E_JOB-options-changed" >/dev/null
    e2e_check_no_file "$what: nothing saved before the close" "$dir/volume.json"
    close_by "$1" "$what"
    e2e_check_eq "$what: the volumes are saved" "$(cat "$dir/volume.json" 2>/dev/null)" \
        "$(printf '{\n  "MusicVolume": 5,\n  "EffectsVolume": 4\n}')"
    e2e_check_eq "$what: the sound setting keeps Muted alone" "$(cat "$dir/audio_settings.json" 2>/dev/null)" \
        "$(printf '{\n  "Muted": false\n}')"
    e2e_check "$what: the key is saved" grep -q '"Fire": "Left Ctrl"' "$dir/controls.json"
}

# A game lost at once; on the outro, "ZY" typed of a name (the cursor still
# on its third character); then the game is closed there.
entry_closed_by() {  # WAY
    local what="name entry, closed by $1" dir intro low outro=no
    dir=$(workdir_for_a_quick_end)
    start "$dir" "$what" || return 0
    e2e_wait_not_black 30 || e2e_die "$what: the intro never showed"
    intro=$(e2e_shot "$E2E_JOB-entry-intro")
    low="$E2E_TMP/$E2E_JOB-intro-low.png"
    convert "$intro" -crop "$BACKDROP_LOW" +repage "$low"
    e2e_press space
    e2e_wait_differ 30 "$BACKDROP_LOW" "$low" "$E2E_JOB-in-game" 1000 || e2e_fail "$what: Space started no game"
    # The outro draws the intro's backdrop again.
    backdrop_back() {
        e2e_running || return 0
        [ "$(e2e_pixels_differing "$low" "$(e2e_shot_region "$E2E_JOB-watch" "$BACKDROP_LOW")")" = 0 ]
    }
    E2E_POLL=0.5 e2e_wait_until 150 backdrop_back && e2e_running && outro=yes
    e2e_check_eq "$what: three lives lost, the outro shows" "$outro" yes
    [ "$outro" = yes ] || return 0
    e2e_nap 0.5  # the outro's first ticks (nothing shows that they ran): a fixed wait
    for key in Down Right Down Down; do e2e_press "$key" 0.05; e2e_nap 0.1; done
    e2e_nap 0.3  # as above
    e2e_shot "$E2E_JOB-entry-typed" >/dev/null
    close_by "$1" "$what"
    if [ "$1" = escape ]; then
        e2e_check_eq "$what: nothing is saved" "$(cat "$dir/highscore.json")" "[]"
    else
        e2e_check "$what: the name as typed is stored" grep -q '^    "Name": "ZY",$' "$dir/highscore.json"
    fi
}

# Each way out in a game of its own, on a display of its own.
way_out() {  # WAY
    e2e_start_x
    [ "$1" = window ] && e2e_start_window_manager
    options_closed_by "$1"
    entry_closed_by "$1"
    e2e_stop_window_manager
    e2e_stop_x
}

escape_in_the_entry() {
    e2e_start_x
    entry_closed_by escape
    e2e_stop_x
}

# No room for any file: M's save fails, and the game does not end by it.
# (The limit holds for the game alone: it starts under a shell that sets it.
# What the game writes on stderr is lost with it.)
file_size_limit() {
    local what="with a file-size limit of 0" dir
    e2e_start_x
    dir=$(e2e_workdir_with_assets)
    e2e_launch "$dir" bash -c 'ulimit -f 0 && exec "$@"' limited env --default-signal=INT
    if ! e2e_wait_window; then
        e2e_wait_exit 1
        e2e_fail "$what: no window appeared (status ${E2E_STATUS})"
        e2e_stop_x
        return 0
    fi
    e2e_press m
    e2e_nap 1  # the save of M's setting shows nothing: a fixed wait
    e2e_check_alive "$what: M's failed save does not end the game"
    e2e_check "$what: the setting could not be saved" test ! -s "$dir/audio_settings.json"
    e2e_quit "$what"
    e2e_stop_x
}

e2e_job window way_out window
e2e_job term way_out TERM
e2e_job int way_out INT
e2e_job hup way_out HUP
e2e_job escape escape_in_the_entry
e2e_job limit file_size_limit
e2e_jobs_wait

e2e_finish
