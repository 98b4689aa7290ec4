#!/bin/bash
# Sound end to end: the real game under Xvfb with SDL's "disk" audio driver,
# which writes the mixed output (16-bit stereo, 44,100 frames per second) to
# a file at real time. The intro music must be in that output; M silences it
# at once and stores "Muted": true (three lines, nothing else); M again brings it back. A stored mute
# keeps the next start silent; without any audio device the game still runs.
source "$(dirname "$0")/lib.sh" "$@"

e2e_require od awk stat cmp oggdec

# Offset just past the last sample louder than 64 in [FROM, TO), or FROM.
last_sound_end() {
    local file=$1 from=$2 to=$3
    tail -c +$((from + 1)) "$file" | head -c $((to - from)) | od -An -v -td2 -w2 |
        awk -v from="$from" 'BEGIN { e = from } { v = $1 < 0 ? -$1 : $1; if (v > 64) e = from + NR * 2 } END { print e }'
}

# Checks that the output from byte FROM on begins with the intro track's
# first second, sample for sample (one player mixed alone is passed through
# unchanged).
check_intro_start() {  # DESCRIPTION RAW FROM
    local a b
    a=$(e2e_raw_first_sound "$2" "$3")
    b=$(e2e_raw_first_sound "$INTRO_RAW" 0)
    if [ "$a" -ge 0 ] && e2e_raw_same "$2" "$a" "$INTRO_RAW" "$b" "$E2E_RAW_BYTES_PER_SECOND"; then
        e2e_pass "$1"
    else
        e2e_fail "$1: the output from byte $a is not the intro track's beginning"
    fi
}

# The samples of LEN bytes of FILE at byte FROM, one a line.
samples() {  # FILE FROM LEN
    tail -c +$(($2 + 1)) "$1" | head -c "$3" | od -An -v -td2 -w2
}

# How the output follows the intro track over LEN bytes, the output's from
# byte OUT and the track's from byte AT: "FADING MOST", where FADING counts
# the samples played at between a tenth and nine tenths of the track's (of
# those where the track is louder than 1000) and MOST is the largest share
# of the track played, in hundredths. Where the output is the track as it
# is, FADING is 0 and MOST 100; where it fades out or in, FADING is high.
follows_intro() {  # RAW OUT INTRO-AT LEN
    awk 'NR == FNR { t[FNR] = $1; next }
         { if (t[FNR] > 1000 || t[FNR] < -1000) { r = $1 / t[FNR]; if (r > most) most = r
                                                   if (r >= 0.1 && r <= 0.9) fading++ } }
         END { printf "%d %d\n", fading, int(most * 100 + 0.5) }' \
        <(samples "$INTRO_RAW" "$3" "$4") <(samples "$1" "$2" "$4")
}

# The byte offset in the intro track, within [FROM, TO), where the output's
# 64 frames from byte OUT are found sample for sample, or -1.
find_in_intro() {  # RAW OUT FROM TO
    awk -v from="$3" 'NR == FNR { w[FNR] = $1; n = FNR; next }
         { t[FNR] = $1; m = FNR }
         END { for (i = 1; i + n - 1 <= m; i += 2) { for (k = 1; k <= n && t[i + k - 1] == w[k]; k++) ;
                   if (k > n) { print from + (i - 1) * 2; exit } }
               print -1 }' \
        <(samples "$1" "$2" 256) <(samples "$INTRO_RAW" "$3" $(($4 - $3)))
}

check_loud() {  # DESCRIPTION FILE FROM TO
    local p
    p=$(e2e_raw_peak "$2" "$3" "$4")
    if [ "$p" -gt 1000 ]; then e2e_pass "$1 (peak $p)"; else e2e_fail "$1: peak $p in bytes $3..$4"; fi
}

check_silent() {  # DESCRIPTION FILE FROM TO
    local p
    p=$(e2e_raw_peak "$2" "$3" "$4")
    if [ "$p" -eq 0 ]; then e2e_pass "$1"; else e2e_fail "$1: peak $p in bytes $3..$4"; fi
}

# SDL's disk driver announces itself on stderr; anything else there is the
# game's.
check_stderr_clean() {  # DESCRIPTION
    grep -vE '^CRITICAL: +(You are using the SDL disk i/o audio driver!|Writing to file \[.*\]\.)$' \
        "$E2E_STDERR" >"$E2E_STDERR.game"
    e2e_check_empty_file "$1" "$E2E_STDERR.game"
}

# The intro track as the game should play it: decoded by oggdec.
INTRO_RAW="$E2E_TMP/intro.raw"
e2e_raw_decode intro "$INTRO_RAW"

e2e_start_x
E2E_AUDIODRIVER=disk

# ---- 1. Music on, M off, M on ----------------------------------------------
dir=$(e2e_workdir_with_assets)
raw="$E2E_TMP/run1.raw"
export SDL_DISKAUDIOFILE="$raw"
e2e_start_game "$dir" || e2e_finish

start=$(e2e_raw_size "$raw")
e2e_raw_wait "$raw" "start + 2 * E2E_RAW_BYTES_PER_SECOND" || e2e_die "the sound output does not grow"
check_loud "the intro music plays" "$raw" "$start" "$(e2e_raw_size "$raw")"
check_intro_start "it is the intro track from its beginning" "$raw" 0
e2e_check_no_file "no setting stored before M" "$dir/audio_settings.json"

before_m=$(e2e_raw_size "$raw")
e2e_press m
e2e_raw_wait "$raw" "before_m + E2E_RAW_BYTES_PER_SECOND / 2" || e2e_die "the sound output stopped growing"
silent_from=$(e2e_raw_size "$raw")
e2e_raw_wait "$raw" "silent_from + E2E_RAW_BYTES_PER_SECOND" || e2e_die "the sound output stopped growing"
silent_to=$(e2e_raw_size "$raw")
check_silent "M silences the music" "$raw" "$silent_from" "$silent_to"
# "At once": the sound ends within a fraction of a second of the key press.
ended=$(last_sound_end "$raw" "$before_m" "$silent_to")
lag_ms=$(((ended - before_m) * 1000 / E2E_RAW_BYTES_PER_SECOND))
e2e_log "the sound ended ${lag_ms} ms after M went down"
if [ "$lag_ms" -lt 500 ]; then e2e_pass "the music stops at once"; else e2e_fail "the music went on for $lag_ms ms"; fi
# Without a click: up to where it ends the output is the intro track as it
# was played from the start, fading out over its last few milliseconds
# (the 30 ms before the end, where the output is the track from the first
# sound on).
# (Offsets in whole frames; the output is the track shifted by whole frames.)
track_shift=$(($(e2e_raw_first_sound "$raw" 0) - $(e2e_raw_first_sound "$INTRO_RAW" 0)))
ended=$((ended / 4 * 4))
fade_len=$((30 * E2E_RAW_BYTES_PER_SECOND / 1000))
read -r fading most < <(follows_intro "$raw" $((ended - fade_len)) $((ended - fade_len - track_shift)) "$fade_len")
e2e_log "the last 30 ms before the end: $fading samples fading, the loudest at $most % of the track"
if [ "$fading" -ge 100 ] && [ "$most" -le 101 ]; then
    e2e_pass "M fades the music out"
else
    e2e_fail "M does not fade the music out: $fading samples fading, the loudest at $most % of the track"
fi
e2e_check_eq "M stores the mute" "$(cat "$dir/audio_settings.json" 2>/dev/null)" "$(printf '{\n  "Muted": true\n}')"
e2e_check_eq "the setting has no line end after the brace" "$(tail -c 1 "$dir/audio_settings.json" | od -An -c | tr -d ' ')" "}"
e2e_check_no_file "M stores no volumes" "$dir/volume.json"

before_unmute=$(e2e_raw_size "$raw")
e2e_press m
e2e_raw_wait "$raw" "before_unmute + E2E_RAW_BYTES_PER_SECOND / 2" || e2e_die "the sound output stopped growing"
loud_from=$(e2e_raw_size "$raw")
e2e_raw_wait "$raw" "loud_from + E2E_RAW_BYTES_PER_SECOND" || e2e_die "the sound output stopped growing"
check_loud "M again resumes the music" "$raw" "$loud_from" "$(e2e_raw_size "$raw")"
# Where it was paused (within a few tenths of a second of where it ended),
# fading in: the output, once the fade is over, is found in the track there,
# and in its first 20 ms the music comes in at a share of the track's level.
back=$(($(e2e_raw_first_sound "$raw" "$before_unmute") / 4 * 4))
settled=$((back + 20 * E2E_RAW_BYTES_PER_SECOND / 1000))
ended_in_intro=$((ended - track_shift))
at=$(find_in_intro "$raw" "$settled" $((ended_in_intro - E2E_RAW_BYTES_PER_SECOND / 2)) $((ended_in_intro + E2E_RAW_BYTES_PER_SECOND / 10)))
if [ "$at" -ge 0 ]; then
    e2e_pass "M again resumes the intro where it was paused"
    read -r fading most < <(follows_intro "$raw" "$back" $((at - settled + back)) $((settled - back)))
    e2e_log "the first 20 ms after M again: $fading samples fading, the loudest at $most % of the track"
    if [ "$fading" -ge 100 ] && [ "$most" -le 101 ]; then
        e2e_pass "M again fades the music in"
    else
        e2e_fail "M again does not fade the music in: $fading samples fading, the loudest at $most % of the track"
    fi
else
    e2e_fail "M again: the output 20 ms after the music came back is not the intro track near where it ended"
fi
e2e_check_eq "M again stores the sound on" "$(cat "$dir/audio_settings.json" 2>/dev/null)" "$(printf '{\n  "Muted": false\n}')"

e2e_quit
check_stderr_clean "nothing on stderr"

# ---- 2. A stored mute: silent from the start; M starts the intro -----------
dir=$(e2e_workdir_with_assets)
printf '{\n  "muted": true\n}' >"$dir/audio_settings.json"
raw="$E2E_TMP/run2.raw"
export SDL_DISKAUDIOFILE="$raw"
e2e_start_game "$dir" || e2e_finish
e2e_raw_wait "$raw" "2 * E2E_RAW_BYTES_PER_SECOND" || e2e_die "the sound output does not grow"
check_silent "a stored mute starts silent" "$raw" 0 "$(e2e_raw_size "$raw")"
before_unmute=$(e2e_raw_size "$raw")
e2e_press m
e2e_raw_wait "$raw" "before_unmute + E2E_RAW_BYTES_PER_SECOND / 2" || e2e_die "the sound output stopped growing"
loud_from=$(e2e_raw_size "$raw")
e2e_raw_wait "$raw" "loud_from + E2E_RAW_BYTES_PER_SECOND" || e2e_die "the sound output stopped growing"
check_loud "M starts the intro music" "$raw" "$loud_from" "$(e2e_raw_size "$raw")"
check_intro_start "M starts the intro track from its beginning" "$raw" "$before_unmute"
e2e_check_eq "M stores the sound on" "$(cat "$dir/audio_settings.json" 2>/dev/null)" "$(printf '{\n  "Muted": false\n}')"
e2e_quit
check_stderr_clean "nothing on stderr"

# ---- 3. No audio device at all: the game plays silently --------------------
unset SDL_DISKAUDIOFILE
E2E_AUDIODRIVER=no-such-driver
dir=$(e2e_workdir_with_assets)
e2e_start_game "$dir" "without a sound device" || e2e_finish
e2e_press space
# M still switches the sound off and on, and each switch is stored: the
# next press waits for it.
stored_as() {
    [ "$(cat "$dir/audio_settings.json" 2>/dev/null)" = \
      "$(printf '{\n  "Muted": %s\n}' "$1")" ]
}
switched=0
for muted in true false true false true false true false; do
    e2e_press m 0.05
    e2e_wait_until 30 stored_as "$muted" || break
    switched=$((switched + 1))
done
e2e_check_eq "M switches and stores the sound without a sound device" "$switched" 8
e2e_press space 1.0  # a few shots
e2e_check_alive "the game runs without a sound device"
e2e_quit
e2e_check_empty_file "nothing on stderr without a sound device" "$E2E_STDERR"

e2e_finish
