# A game played to its end with real keys, its name entered, its replay
# checked by shardfall-replay against the table's new row, then watched
# from the table: Down marks the row, Enter shows the game again (its level
# intro, the mark in the corner), P holds it still, Space brings the table
# back; Up marks the last game, Enter and Right play it four times as fast to
# its own end, and the table shows again. Watching writes nothing.
# The game starts with a full table of its own, in which any score enters
# second, so that the new row always stands in row 2.
source "$(dirname "$0")/lib.sh" "$@"

[ -n "$E2E_REPLAY_BIN" ] || e2e_die "no shardfall-replay given (the third argument)"
e2e_start_x
dir=$(e2e_workdir_with_assets)
{
    printf '[{"Name": "TOP", "Level": 15, "Score": 9999999}'
    for i in 2 3 4 5 6 7 8 9 10; do printf ', {"Name": "LOW %d", "Level": 1, "Score": -1}' "$i"; done
    printf ']'
} >"$dir/highscore.json"
cp "$dir/highscore.json" "$E2E_TMP/seed.json"

e2e_start_game "$dir" || e2e_finish

# Regions of the 1920 × 1080 screen: the backdrop's low part (the outro
# draws the intro's again), everything above "Press space" (680) on the
# outro, the marker left of the "Your score" line (2 of its characters of
# 29 units left of its text, from x = 657) and left of the rows (2
# characters of 14.5 left of 610), and the mark in the bottom left corner of
# a watched game of this screen's shape: 16 units in from the edges,
# "REPLAY" (warm) then the name and the speed.
BACKDROP_LOW=1920x280+0+800
ABOVE_PRESS=1920x670+0+0
SCORE_MARKER=56x56+592+40
ROW_MARKERS=32x320+570+170
MARK=300x28+16+1036
MARK_WORD=90x28+16+1036

e2e_check "the intro screen settles" e2e_wait_still 30 1920x640+0+0 intro
intro=$(e2e_shot intro)
low_intro="$E2E_TMP/intro-low.png"
convert "$intro" -crop "$BACKDROP_LOW" +repage "$low_intro"

# ---- a game: the pilot flies the ship into the rocks until they have
# taken its three lives (in about 15 s; a game not over in 60 s fails)
e2e_press space
e2e_check "the level intro comes in" e2e_wait_level_intro 30
backdrop_back() {
    e2e_running || return 0
    [ "$(e2e_pixels_differing "$low_intro" "$(e2e_shot_region watch "$BACKDROP_LOW")")" = 0 ]
}
e2e_check "the level intro fades out" e2e_wait_level_intro_gone 30
outro=no
if e2e_fly_until 60 backdrop_back && e2e_running; then outro=yes; fi
e2e_check_eq "the game ends after three lives, within 60 s" "$outro" yes
[ "$outro" = yes ] || e2e_finish

# ---- the name "Z" (Down on the first blank) in row 2, and Enter. Row 2's
# line starts at y = 140 + 2 × 32; the name's first cell at x = 680.
has_ink() {  # GEOMETRY NAME
    E2E_LOOK=$(e2e_shot_region "$2" "$1")
    [ -n "$(e2e_ink_box "$E2E_LOOK" "${1%%+*}+0+0")" ]
}
e2e_press Down
E2E_POLL=0.1 e2e_check "Down: Z in the new row" e2e_wait_until 30 has_ink 14x23+680+204 letter
e2e_press Return
stored() { ! cmp -s "$dir/highscore.json" "$E2E_TMP/seed.json"; }
e2e_check "Enter stores the entry" e2e_wait_until 30 stored
row_field() {  # FIELD: the "Z" row's
    sed -n '/"Name": "Z"/,/}/s/^    "'"$1"'": \(-\?[0-9]\+\),\?$/\1/p' "$dir/highscore.json"
}
score=$(row_field Score)
level=$(row_field Level)
e2e_check "the new row holds a score and a level" test -n "$score" -a -n "$level"

# ---- the row's replay, played again by shardfall-replay
kept() { [ "$(ls "$dir/replays" 2>/dev/null | grep -c '^game-[0-9a-f]*\.replay$')" = 1 ]; }
e2e_check "the row's replay is kept" e2e_wait_until 10 kept
row_file=$(ls "$dir/replays" | grep '^game-[0-9a-f]*\.replay$' | head -n 1)
verified=$(cd "$dir" && "$E2E_REPLAY_BIN" verify "replays/$row_file" 2>"$E2E_TMP/verify.stderr")
status=$?
e2e_check_eq "shardfall-replay plays the row's game to its end" "$status" 0
e2e_check_empty_file "shardfall-replay says nothing on stderr" "$E2E_TMP/verify.stderr"
e2e_check "the replay ends as the row says (\"$verified\", row: score $score level $level)" \
    grep -qE "^score $score level $level ticks [0-9]+$" <<<"$verified"

# Nothing is written from here on.
stored_files() { (cd "$dir" && find . -path ./assets -prune -o -type f -print0 | sort -z | xargs -0 md5sum); }
before=$(stored_files)

# ---- the marker: on the "Your score" line (the last game) first, Down
# takes it to row 2
marker_top() {  # NAME → the marker's ink top (y), or nothing
    local s
    s=$(e2e_shot "$1")
    { e2e_ink_box "$s" "$SCORE_MARKER"; e2e_ink_box "$s" "$ROW_MARKERS"; } | awk '{ print $2 }'
}
e2e_check "the table settles" e2e_wait_still 30 "$ABOVE_PRESS" table
y=$(marker_top marker-last)
e2e_check "the marker stands on the \"Your score\" line (ink from y $y)" test "${y:-0}" -ge 40 -a "${y:-999}" -lt 96
e2e_press Down
marker_on_row2() {
    y=$(marker_top marker-row)
    [ "${y:-0}" -ge 204 ] && [ "${y:-999}" -lt 232 ]
}
E2E_POLL=0.2 e2e_check "Down takes the marker to row 2" e2e_wait_until 30 marker_on_row2
e2e_wait_still 30 "$ABOVE_PRESS" table-row2
table_row2=$E2E_LOOK

# ---- Enter watches the row's game: its level intro shows, P holds it
# still, with the mark in the corner
e2e_press Return
e2e_check "Enter shows the game again: its level intro comes in" e2e_wait_level_intro 30
e2e_press p
e2e_check "P holds the watched game still" e2e_wait_still 30 1920x1080+0+0 watching-paused
paused=$(e2e_shot watching-paused-full)
ink=$(e2e_ink_box "$paused" "$MARK")
read -r ix0 _ ix1 _ <<<"${ink:-0 0 0 0}"
# "REPLAY  Z  paused": 17 characters of 14 pixels.
e2e_check "the mark shows in the bottom left corner (ink x $ix0..$ix1)" \
    test "$ix0" -ge 16 -a "$ix0" -le 22 -a "$((ix1 - ix0))" -ge 200
warm=$(convert "$paused" -crop "$MARK_WORD" +repage \
    -fx '(r > 0.7 && g > 0.5 && g < 0.9 && b < 0.5) ? 1 : 0' -format '%[fx:round(mean * w * h)]' info:)
e2e_check "its first word is in the keys' warm colour ($warm pixels)" test "${warm:-0}" -ge 60
e2e_press p
e2e_wait_differ 30 1920x1080+0+0 "$E2E_LOOK" watching-again 100
e2e_check_differ "P again lets it go on" "$E2E_LOOK" "$paused" 100
e2e_shot watching >/dev/null

# ---- Space: the table again, as it was
e2e_press space
e2e_wait_same 30 "$ABOVE_PRESS" "$table_row2" table-back
e2e_check_same "Space brings the table back" "$table_row2" "$E2E_LOOK"

# ---- the last game at four times the speed, to its own end
e2e_press Up
marker_on_last() {
    y=$(marker_top marker-up)
    [ "${y:-0}" -ge 40 ] && [ "${y:-999}" -lt 96 ]
}
E2E_POLL=0.2 e2e_check "Up takes the marker back to the last game" e2e_wait_until 30 marker_on_last
e2e_wait_still 30 "$ABOVE_PRESS" table-last
table_last=$E2E_LOOK
e2e_press Return
e2e_check "Enter shows the last game" e2e_wait_level_intro 30
e2e_press Right
e2e_shot watching-fast >/dev/null
E2E_POLL=0.5 e2e_wait_same 200 "$ABOVE_PRESS" "$table_last" table-after-end
e2e_check_same "the game's own end brings the table back" "$table_last" "$E2E_LOOK"

e2e_check_eq "watching wrote and removed nothing" "$(stored_files)" "$before"
e2e_quit
e2e_check_empty_file "nothing on stderr" "$E2E_STDERR"
e2e_finish
