#!/usr/bin/env bash
# Levels of the game's sound as it plays: the real game under Xvfb with
# SDL's "disk" audio driver, a game started and fire held (the ship turning,
# so that rocks are hit) for SECONDS (default 60), three times: the whole
# mix, the music alone (effects volume 0) and the effects alone (music
# volume 0). For each, over that stretch of the output: the samples at full
# scale (+32767 or -32768, that is clipped), the peak and the RMS of both
# channels in dBFS. Then the same figures of each sound file as decoded by
# oggdec, the RMS over the file's whole length.
#
#   bench/mix_levels.sh BUILD-DIR REPO-ROOT [SECONDS]
#
# The sounds played are REPO-ROOT's assets: a directory with an `assets` (and
# `tests/lsan.supp`) of its own measures other sounds with the same game.
# With E2E_KEEP=1 the recordings stay (the path is printed at the end).
#
# The game's random source is not fixed, so the figures vary a little from
# run to run. Takes about 3.5 minutes at the default length.
set -uo pipefail
seconds=${3:-60}
source "$(dirname "$0")/../tests/e2e/lib.sh" "$1/shardfall" "$2"
e2e_require od awk oggdec

# "clipped peak-dBFS rms-dBFS" of a raw 16-bit stereo stream on stdin.
levels() {
    od -An -v -td2 -w4 | awk '
        { for (i = 1; i <= NF; i++) { v = $i; n++; s += v * v; a = v < 0 ? -v : v
              if (a > m) m = a; if (v == 32767 || v == -32768) c++ } }
        function db(x) { return x > 0 ? 20 * log(x / 32768) / log(10) : -200 }
        END { printf "%d %.1f %.1f\n", c, db(m), n ? db(sqrt(s / n)) : -200 }'
}

# Plays one run with the setting file TEXT; prints its levels.
run() {  # WHAT SETTINGS-JSON
    local dir raw from to
    dir=$(e2e_workdir_with_assets)
    printf '%s' "$2" >"$dir/audio_settings.json"
    raw="$E2E_TMP/$1.raw"
    export SDL_DISKAUDIOFILE="$raw"
    e2e_start_game "$dir" "$1" >/dev/null || e2e_die "the game did not start"
    e2e_raw_wait "$raw" "E2E_RAW_BYTES_PER_SECOND / 2" || e2e_die "no sound output"
    e2e_press space
    e2e_nap 1
    xdotool keydown space keydown Left
    from=$(e2e_raw_size "$raw")
    to=$((from + seconds * E2E_RAW_BYTES_PER_SECOND))
    # (A wait lasts 20 s at most: one second after another.)
    local at=$from
    while [ "$at" -lt "$to" ]; do
        at=$((at + E2E_RAW_BYTES_PER_SECOND))
        e2e_raw_wait "$raw" "$at" || e2e_die "the sound output stopped growing"
    done
    xdotool keyup space keyup Left
    e2e_quit "$1" >/dev/null
    printf '%-14s %s\n' "$1" "$(tail -c +$((from + 1)) "$raw" | head -c $((to - from)) | levels)"
}

e2e_start_x >/dev/null
E2E_AUDIODRIVER=disk
echo "in play, fire held, $seconds s:  clipped  peak-dBFS  RMS-dBFS"
run mix '{"Muted": false}'
run music-alone '{"Muted": false, "EffectsVolume": 0}'
run effects-alone '{"Muted": false, "MusicVolume": 0}'
echo "files (whole length):            clipped  peak-dBFS  RMS-dBFS"
for track in intro in_game shot explosion big_explosion; do
    e2e_raw_decode "$track" "$E2E_TMP/$track.raw"
    printf '%-14s %s\n' "$track" "$(levels <"$E2E_TMP/$track.raw")"
done
