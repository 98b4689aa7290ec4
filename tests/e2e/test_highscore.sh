# A game played to its end and a name entered: the real game starts with a
# full highscore file of its own, loses its three lives as the pilot
# (pilot.awk) flies the ship into the rocks, shows the outro with the name
# entry, takes "Z-Y" from the arrow keys and Enter, rewrites highscore.json
# in place (same bytes as expected: the new row with the game's score, 0,
# in second place, the last row gone; the old permissions, no temporary file
# left), and Space goes back to the intro.
# Screenshots: intro, level intro, pause text, outro during and after entry.
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_x
dir=$(e2e_workdir_with_assets)

# Ten rows, all but the first below 0, so that a game that scores nothing
# (the pilot never fires) takes the second place. Keys in any letter case
# and a key the game does not know: all read.
seed='[{"name":"HIGH <ONE>","LEVEL":9,"Score":9999999,"Colour":"red"},{"Name":"LOW","Level":1,"score":-1}'
for i in $(seq 3 10); do seed+=',{"Name":"LOW '$i'","Level":1,"Score":-'$i'}'; done
seed+=']'
printf '%s' "$seed" >"$dir/highscore.json"
chmod 0600 "$dir/highscore.json"
cp "$dir/highscore.json" "$E2E_TMP/seed.json"

e2e_start_game "$dir" || e2e_finish

# Regions of the 1920 × 1080 screen. The backdrop (1920 × 360) fills the
# bottom from y = 720; "Press space to start" sits at 660, the credit line at
# 720, the outro's "Press space" at 680.
ABOVE_TEXTS=1920x640+0+0
BACKDROP_LOW=1920x280+0+800
PRESS_SPACE=500x40+710+675
CENTRE=800x140+560+530

crop() {  # IMAGE GEOMETRY NAME → prints the path of the cropped copy
    local out="$E2E_TMP/$3.png"
    convert "$1" -crop "$2" +repage "$out"
    echo "$out"
}

# The intro once its first frames have settled (above its texts: the
# credit line changes every few seconds).
e2e_check "the intro screen settles" e2e_wait_still 30 "$ABOVE_TEXTS" intro-settled
intro=$(e2e_shot intro)
e2e_check_not_black "the intro screen is drawn" "$intro"

# ---- a new game: level intro, then the pause text
e2e_press space
e2e_check "the level intro comes in" e2e_wait_level_intro 30
level=$(e2e_shot level-intro)
e2e_check_differ "Space starts a game" "$(crop "$intro" "$BACKDROP_LOW" a)" "$(crop "$level" "$BACKDROP_LOW" b)" 1000
e2e_check "the level intro fades out" e2e_wait_level_intro_gone 30

e2e_press p
e2e_check "P pauses the game" e2e_wait_paused 30
# The text blinks with the wall clock (300 ms on, 300 off); nothing else
# moves while paused. The brightest and the darkest centre must differ.
e2e_wait_blink 30 "$CENTRE" pause-centre
# A whole screen with the text showing, for the eye.
for i in $(seq 8); do
    s=$(e2e_shot pause)
    [ "$(e2e_brightness "$(crop "$s" "$CENTRE" pause-full-centre)")" -ge "$E2E_BRIGHTEST" ] && break
done
e2e_check_differ "the pause text blinks" "$E2E_TMP/pause-centre-on.png" "$E2E_TMP/pause-centre-off.png" 500
e2e_press p
e2e_check_alive "the game runs after the pause"

# ---- the pilot flies the ship into the rocks until they have taken all
# three lives: in about 15 s (5 s a life), where a ship that flies in circles
# took a minute and one that sits still several. Nothing is left to chance:
# a game not over in 60 s fails.
low_intro=$(crop "$intro" "$BACKDROP_LOW" intro-low)
# The outro draws the intro's backdrop again.
backdrop_back() {
    e2e_running || return 0
    [ "$(e2e_pixels_differing "$low_intro" "$(e2e_shot_region watch "$BACKDROP_LOW")")" = 0 ]
}
outro=no
flight=$SECONDS
if e2e_fly_until 60 backdrop_back && e2e_running; then
    outro=yes
fi
e2e_log "the flight took $((SECONDS - flight)) s"
e2e_check_eq "the game ends after three lives, within 60 s" "$outro" yes
if [ "$outro" != yes ]; then e2e_finish; fi
e2e_wait_still 30 "$PRESS_SPACE" press-space-during
during=$E2E_LOOK
e2e_shot outro-entry >/dev/null
e2e_check "the file is not written at game over" cmp -s "$dir/highscore.json" "$E2E_TMP/seed.json"

# ---- "Z-Y": Down on a blank gives Z; Up gives the minus sign. The game
# takes one press of a key a tick, so each key waits until the one before
# it shows: a letter in its place, or the caret (which blinks) under the
# next place. Name position k's cell is 14 pixels wide from x = 680 + 14 k
# (see the caret below); its letter lies in the entry row's line from
# y = 204, 23 pixels high, the caret 24 pixels below that line's top.
letter_at() { echo "14x23+$((680 + 14 * $1))+204"; }
caret_at() { echo "14x13+$((680 + 14 * $1))+228"; }
has_ink() {  # GEOMETRY NAME
    E2E_LOOK=$(e2e_shot_region "$2" "$1")
    [ -n "$(e2e_ink_box "$E2E_LOOK" "${1%%+*}+0+0")" ]
}
differs_from() {  # GEOMETRY IMAGE NAME
    E2E_LOOK=$(e2e_shot_region "$3" "$1")
    [ "$(e2e_pixels_differing "$2" "$E2E_LOOK")" -gt 0 ]
}
typed() {  # KEY WHAT CONDITION...
    e2e_press "$1"
    E2E_POLL=0.1 e2e_check "$1 in the name entry: $2" e2e_wait_until 30 "${@:3}"
}

# Space does nothing while a name is entered: the Down after it still
# reaches the name entry (and Space, read before it, has acted by then).
e2e_press space
typed Down "Z at position 0" has_ink "$(letter_at 0)" letter-0
again=$(e2e_shot_region press-space-again "$PRESS_SPACE")
e2e_check_same "no \"Press space\" during entry, and Space does not leave" "$during" "$again"
typed Right "the caret under position 1" has_ink "$(caret_at 1)" caret-1
typed Up "- at position 1" has_ink "$(letter_at 1)" letter-1
typed Right "the caret under position 2" has_ink "$(caret_at 2)" caret-2
typed Down "Z at position 2" has_ink "$(letter_at 2)" letter-2
z=$(e2e_shot_region letter-2-z "$(letter_at 2)")
typed Down "Y at position 2" differs_from "$(letter_at 2)" "$z" letter-2-y
e2e_shot outro-typed >/dev/null

# The caret stands under its character: the entry is row 2 (y = 140 + 2 × 32
# = 204), the cursor on the Y at name position 2, whose cell starts at
# 610 + 5 × 14 + 2 × 14 = 708 (the table's left edge is 960 - 25 × 14, a
# character 14 wide). The letter's ink lies in the row's line, the caret's 22
# below; the "-" left of the Y ends before 705. The caret blinks.
caret=
caret_shows() {
    s=$(e2e_shot_region caret 21x37+705+204)
    caret=$(e2e_ink_box "$s" 21x13+0+24)
    [ -n "$caret" ]
}
E2E_POLL=0.1 e2e_wait_until 10 caret_shows
letter=$(e2e_ink_box "$s" 21x23+0+0)
if [ -n "$caret" ] && [ -n "$letter" ]; then
    read -r cx0 _ cx1 _ <<<"$caret"
    read -r lx0 _ lx1 _ <<<"$letter"
    e2e_check "the caret (ink x $cx0..$cx1) stands under its Y (ink x $lx0..$lx1) within 1 px" \
        awk -v c=$((cx0 + cx1)) -v l=$((lx0 + lx1)) 'BEGIN { d = (c - l) / 2; exit !(d <= 1 && d >= -1) }'
    e2e_check "the Y (ink x $lx0..$lx1 in the crop) is centred in its cell (3..16 in the crop) within 1 px" \
        awk -v l=$((lx0 + lx1 + 1)) 'BEGIN { d = l / 2 - 10; exit !(d <= 1 && d >= -1) }'
else
    e2e_fail "no caret or letter in the entry row (caret: '$caret', letter: '$letter')"
fi

e2e_press Return
stored() { ! cmp -s "$dir/highscore.json" "$E2E_TMP/seed.json"; }
e2e_check "Enter stores the entry" e2e_wait_until 30 stored
e2e_wait_differ 30 "$PRESS_SPACE" "$during" press-space-after 100
e2e_check_differ "\"Press space\" shows after Enter" "$during" "$E2E_LOOK" 100
e2e_shot outro-after >/dev/null

# ---- the file: exact bytes, old permissions, nothing else left behind
written=$(cat "$dir/highscore.json"; echo x)
written=${written%x}
score=$(sed -n '/"Name": "Z-Y"/,/}/s/^    "Score": \(-\?[0-9]\+\)$/\1/p' "$dir/highscore.json")
e2e_check_eq "the new row holds the game's score (nothing was shot)" "$score" 0
row() {  # NAME LEVEL SCORE
    printf '  {\n    "Name": "%s",\n    "Level": %s,\n    "Score": %s\n  }' "$1" "$2" "$3"
}
expected="[
$(row 'HIGH \u003cONE\u003e' 9 9999999),
$(row Z-Y 1 0),
$(row LOW 1 -1),"
for i in $(seq 3 8); do expected+="
$(row "LOW $i" 1 "-$i"),"; done
expected+="
$(row 'LOW 9' 1 -9)
]"
e2e_check_eq "highscore.json after the entry" "$written" "$expected"
e2e_check_eq "highscore.json keeps its permissions" "$(stat -c %a "$dir/highscore.json")" 600
e2e_check_eq "no temporary file is left" "$(ls -A "$dir" | grep -c 'tmp')" 0

# ---- Space goes back to the intro
e2e_press space
intro_top=$(crop "$intro" "$ABOVE_TEXTS" i1)
e2e_wait_same 30 "$ABOVE_TEXTS" "$intro_top" intro-again-top
e2e_check_same "Space returns to the intro screen" "$intro_top" "$E2E_LOOK"
e2e_shot intro-again >/dev/null

e2e_quit
e2e_check_empty_file "nothing on stderr" "$E2E_STDERR"
e2e_finish
