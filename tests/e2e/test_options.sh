# The options screen end to end. Keys: from the intro, O opens it; fire is
# set to Left Ctrl there and kept in controls.json; in the next run Ctrl
# fires and Space no longer does. Volumes (with SDL's "disk" audio driver,
# which writes the mixed output to a file at real time, and a silent intro
# track, so that the in-game track begins the output): with the effects at
# 0 and the music at 10, the output while firing is the in-game track
# sample for sample, the shots adding nothing; with the music at 0 the game
# is silent until a shot is heard; with both full the shots are heard over
# the music.
source "$(dirname "$0")/lib.sh" "$@"

e2e_require od awk stat cmp oggdec oggenc

# A working directory whose assets are the repository's, but for a silent
# intro track.
workdir_with_silent_intro() {
    local dir a
    dir=$(e2e_workdir)
    mkdir -p "$dir/assets/music"
    for a in "$E2E_ROOT"/assets/*; do
        [ "$(basename "$a")" = music ] || ln -s "$a" "$dir/assets/$(basename "$a")"
    done
    for a in "$E2E_ROOT"/assets/music/*; do
        [ "$(basename "$a")" = intro.ogg ] || ln -s "$a" "$dir/assets/music/$(basename "$a")"
    done
    cp "$SILENT_OGG" "$dir/assets/music/intro.ogg"
    echo "$dir"
}

SILENT_OGG="$E2E_TMP/silent.ogg"
head -c $((E2E_RAW_BYTES_PER_SECOND * 2)) /dev/zero | oggenc -Q -r -B 16 -C 2 -R 44100 -o "$SILENT_OGG" - ||
    e2e_die "oggenc cannot make a silent track"
IN_GAME_RAW="$E2E_TMP/in_game.raw"
e2e_raw_decode in_game "$IN_GAME_RAW"

e2e_start_x

# ---- 1. Fire on Left Ctrl, set on the options screen ----------------------
E2E_AUDIODRIVER=dummy
dir=$(e2e_workdir_with_assets)
e2e_start_game "$dir" || e2e_finish
e2e_wait_not_black 30 || e2e_die "the intro never showed"
intro=$(e2e_shot keys-intro)
e2e_press o
e2e_wait_differ 30 1920x1080+0+0 "$intro" options 1000
e2e_check_differ "O opens the options screen" "$intro" "$E2E_LOOK" 1000
# Down to "fire": music, effects, sound, window, turn left, turn right, thrust.
for _ in 1 2 3 4 5 6 7; do e2e_press Down 0.05; e2e_nap 0.05; done
e2e_press Return
e2e_nap 0.3
e2e_press Control_L
e2e_nap 0.3
e2e_shot options-fire-on-ctrl >/dev/null
e2e_press Escape
has_ctrl() { grep -q '"Fire": "Left Ctrl"' "$dir/controls.json" 2>/dev/null; }
e2e_check "leaving the screen stores fire on Left Ctrl" e2e_wait_until 20 has_ctrl
e2e_check_alive "Escape on the options screen goes back, and the game goes on"
e2e_quit "after the options"

# The next start keeps the key: Space fires no more, Ctrl does.
NOSE=24x300+948+160  # the column straight above the ship
e2e_start_game "$dir" "the second start" || e2e_finish
e2e_press space
e2e_check "Space still starts a game" e2e_wait_level_intro 30
e2e_check "the level intro fades out" e2e_wait_level_intro_gone 30
quiet=$(e2e_shot_region nose-quiet "$NOSE")
xdotool keydown space
e2e_nap 1.0
held=$(e2e_shot_region nose-space "$NOSE")
xdotool keyup space
e2e_check_same "Space fires no bullets" "$quiet" "$held"
quiet=$(e2e_shot_region nose-quiet-2 "$NOSE")
xdotool keydown Control_L
e2e_wait_differ 30 "$NOSE" "$quiet" nose-ctrl 20
firing=$E2E_LOOK
xdotool keyup Control_L
e2e_check_differ "Left Ctrl fires after the restart" "$quiet" "$firing" 20
e2e_quit "the second start"

# ---- 2. Volumes ------------------------------------------------------------
E2E_AUDIODRIVER=disk

# Starts a game with the volumes given, fires for two seconds from the
# moment the in-game track begins, and leaves the raw output in $raw and
# the byte where Space went down in $fire_from.
fire_with_volumes() {  # MUSIC EFFECTS NAME
    local dir
    dir=$(workdir_with_silent_intro)
    printf '{"MusicVolume": %s, "EffectsVolume": %s}' "$1" "$2" >"$dir/volume.json"
    raw="$E2E_TMP/$3.raw"
    export SDL_DISKAUDIOFILE="$raw"
    e2e_start_game "$dir" "$3" || e2e_finish
    e2e_raw_wait "$raw" "E2E_RAW_BYTES_PER_SECOND" || e2e_die "$3: the sound output does not grow"
    e2e_press space
    e2e_nap 1.0
    fire_from=$(e2e_raw_size "$raw")
    xdotool keydown space
    e2e_nap 2.0
    xdotool keyup space
    e2e_raw_wait "$raw" "fire_from + 3 * E2E_RAW_BYTES_PER_SECOND" || e2e_die "$3: the sound output stopped growing"
    e2e_quit "$3"
}

fire_with_volumes 10 0 "effects-0"
start=$(e2e_raw_first_sound "$raw" 0)
track=$(e2e_raw_first_sound "$IN_GAME_RAW" 0)
e2e_log "the in-game track begins at byte $start of the output; firing from byte $fire_from"
length=$((fire_from + 2 * E2E_RAW_BYTES_PER_SECOND - start))
if [ "$start" -ge 0 ] && [ "$start" -lt "$fire_from" ] && e2e_raw_same "$raw" "$start" "$IN_GAME_RAW" "$track" "$length"; then
    e2e_pass "effects at 0: the output while firing is the music alone, sample for sample"
else
    e2e_fail "effects at 0: the output from byte $start is not the in-game track alone"
fi
p=$(e2e_raw_peak "$raw" "$fire_from" "$((fire_from + E2E_RAW_BYTES_PER_SECOND))")
if [ "$p" -gt 1000 ]; then e2e_pass "the music plays meanwhile (peak $p)"; else e2e_fail "the music is silent (peak $p)"; fi

fire_with_volumes 0 10 "music-0"
p=$(e2e_raw_peak "$raw" 0 "$fire_from")
e2e_check_eq "music at 0: silent before the first shot" "$p" 0
p=$(e2e_raw_peak "$raw" "$fire_from" "$((fire_from + 2 * E2E_RAW_BYTES_PER_SECOND))")
if [ "$p" -gt 1000 ]; then e2e_pass "music at 0: the shots are heard (peak $p)"; else e2e_fail "no shot heard (peak $p)"; fi

# Both full: the same firing no longer leaves the track alone.
fire_with_volumes 10 10 "both-full"
start=$(e2e_raw_first_sound "$raw" 0)
length=$((fire_from + 2 * E2E_RAW_BYTES_PER_SECOND - start))
if [ "$start" -ge 0 ] && ! e2e_raw_same "$raw" "$start" "$IN_GAME_RAW" "$track" "$length"; then
    e2e_pass "both full: the shots are mixed into the music"
else
    e2e_fail "both full: the output is the music alone"
fi
unset SDL_DISKAUDIOFILE

e2e_finish
