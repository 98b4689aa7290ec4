# A game played to its end and a name entered: the real game starts with a
# short highscore file of its own, loses its three lives while the ship sits
# still, shows the outro with the name entry, takes "Z-Y" from the arrow keys
# and Enter, rewrites highscore.json in place (same bytes as expected, the
# old permissions, no temporary file left), and Space goes back to the intro.
# Screenshots: intro, level intro, pause text, outro during and after entry.
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_x
dir=$(e2e_workdir_with_assets)

# Keys in any letter case and a key the game does not know: all read.
seed='[{"name":"HIGH <ONE>","LEVEL":9,"Score":9999999,"Colour":"red"},{"Name":"LOW","Level":1,"score":-1}]'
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

sleep 0.5  # the intro settles after its first frames
intro=$(e2e_shot intro)
e2e_check_not_black "the intro screen is drawn" "$intro"

# ---- a new game: level intro, then the pause text
e2e_press space
sleep 0.8  # the level intro has come in
level=$(e2e_shot level-intro)
e2e_check_differ "Space starts a game" "$(crop "$intro" "$BACKDROP_LOW" a)" "$(crop "$level" "$BACKDROP_LOW" b)" 1000
sleep 3  # the game's own time: the level intro fades out after 200 ticks

e2e_press p
sleep 0.3  # the pause takes hold
# The text blinks with the wall clock (300 ms on, 300 off); nothing else
# moves while paused. Keep the brightest and the darkest centre.
best=-1
worst=100000
for i in $(seq 10); do
    c=$(e2e_shot_region pause-centre "$CENTRE")
    b=$(e2e_brightness "$c")
    if [ "$b" -gt "$best" ]; then best=$b; cp "$c" "$E2E_TMP/pause-on.png"; fi
    if [ "$b" -lt "$worst" ]; then worst=$b; cp "$c" "$E2E_TMP/pause-off.png"; fi
    sleep 0.07  # samples spread over the blink
done
# A whole screen with the text showing, for the eye.
for i in $(seq 8); do
    s=$(e2e_shot pause)
    [ "$(e2e_brightness "$(crop "$s" "$CENTRE" pause-full-centre)")" -ge "$best" ] && break
done
e2e_check_differ "the pause text blinks" "$E2E_TMP/pause-on.png" "$E2E_TMP/pause-off.png" 500
e2e_press p
e2e_check_alive "the game runs after the pause"

# ---- fly in circles (thrust and turn held) until rocks have taken all three
# lives: circling sweeps a wide band of each rock's path, so the rocks find
# the ship in about a minute, where sitting still can take several
low_intro=$(crop "$intro" "$BACKDROP_LOW" intro-low)
# The outro draws the intro's backdrop again.
backdrop_back() {
    e2e_running || return 0
    [ "$(e2e_pixels_differing "$low_intro" "$(e2e_shot_region watch "$BACKDROP_LOW")")" = 0 ]
}
xdotool keydown Up keydown Right
outro=no
# (ctest allows 300 s for the whole test; the rest needs well under 60. A
# look costs a screenshot and a comparison: twice a second leaves the CPU to
# the game.)
if E2E_POLL=0.5 e2e_wait_until $((235 - SECONDS)) backdrop_back && e2e_running; then
    outro=yes
fi
xdotool keyup Right keyup Up
e2e_check_eq "the game ends after three lives" "$outro" yes
if [ "$outro" != yes ]; then e2e_finish; fi
sleep 0.5  # the outro settles
e2e_shot outro-entry >/dev/null
e2e_check "the file is not written at game over" cmp -s "$dir/highscore.json" "$E2E_TMP/seed.json"
during=$(e2e_shot_region press-space-during "$PRESS_SPACE")

# Space does nothing while a name is entered.
e2e_press space
sleep 0.3  # a few frames: Space would have acted
again=$(e2e_shot_region press-space-again "$PRESS_SPACE")
e2e_check_same "no \"Press space\" during entry, and Space does not leave" "$during" "$again"

# ---- "Z-Y": Down on a blank gives Z; Up gives the minus sign
for key in Down Right Up Right Down Down; do
    e2e_press "$key"
    sleep 0.15  # the key is taken before the next
done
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
sleep 0.5  # the entry is stored, the outro redrawn
e2e_shot outro-after >/dev/null
after=$(e2e_shot_region press-space-after "$PRESS_SPACE")
e2e_check_differ "\"Press space\" shows after Enter" "$during" "$after" 100

# ---- the file: exact bytes, old permissions, nothing else left behind
written=$(cat "$dir/highscore.json"; echo x)
written=${written%x}
score=$(sed -n '/"Name": "Z-Y"/,/}/s/^    "Score": \(-\?[0-9]\+\)$/\1/p' "$dir/highscore.json")
e2e_check "the new row holds a score" test -n "$score"
expected='[
  {
    "Name": "HIGH \u003cONE\u003e",
    "Level": 9,
    "Score": 9999999
  },
  {
    "Name": "Z-Y",
    "Level": 1,
    "Score": '"${score:-?}"'
  },
  {
    "Name": "LOW",
    "Level": 1,
    "Score": -1
  }
]'
e2e_check_eq "highscore.json after the entry" "$written" "$expected"
e2e_check_eq "highscore.json keeps its permissions" "$(stat -c %a "$dir/highscore.json")" 600
e2e_check_eq "no temporary file is left" "$(ls -A "$dir" | grep -c 'tmp')" 0

# ---- Space goes back to the intro
e2e_press space
sleep 0.5  # a few frames: the intro is back
back=$(e2e_shot intro-again)
e2e_check_same "Space returns to the intro screen" "$(crop "$intro" "$ABOVE_TEXTS" i1)" "$(crop "$back" "$ABOVE_TEXTS" i2)"

e2e_quit
e2e_check_empty_file "nothing on stderr" "$E2E_STDERR"
e2e_finish
