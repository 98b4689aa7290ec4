# A real game in play: the level intro, rocks drifting in over the scrolling
# background, bullets leaving the ship's nose, rocks shot to pieces (the
# score moves), and a rock that reaches the ship blowing it up (a life icon
# goes).
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_x
dir=$(e2e_workdir_with_assets)
e2e_launch "$dir"
if ! e2e_wait_window; then
    e2e_fail "no window appeared; stderr: $(head -c 2000 "$E2E_STDERR")"
    e2e_finish
fi

# Regions of the 1920 × 1080 screen.
SCORE=260x40+40+15       # the score text, top left
NOSE=40x330+940+140      # the column straight above the ship

e2e_press space
sleep 0.8
intro=$(e2e_shot level-intro)
e2e_check_not_black "the level intro shows over the playfield" "$intro"
score0=$(e2e_shot_region score-start "$SCORE")

# Once the level intro has faded (200 ticks), only rocks move on screen.
sleep 3.5
a=$(e2e_shot drifting-1)
sleep 1.5
b=$(e2e_shot drifting-2)
e2e_check_differ "rocks drift across the field" "$a" "$b" 300
e2e_check_alive "the game runs"

# Bullets leave the nose: the column above the ship lights up while Space is held.
quiet=$(e2e_shot_region nose-quiet "$NOSE")
xdotool keydown space
sleep 0.6
firing=$(e2e_shot_region nose-firing "$NOSE")
e2e_shot firing >/dev/null
xdotool keyup space
e2e_check_differ "bullets fly up from the nose" "$quiet" "$firing" 40

# Spray bullets while turning until a rock is hit and the score moves.
xdotool keydown space keydown Right
scored=no
for i in $(seq 40); do
    sleep 1
    now=$(e2e_shot_region score-now "$SCORE")
    if [ "$(e2e_pixels_differing "$score0" "$now")" -gt 0 ]; then
        scored=yes
        e2e_shot shooting >/dev/null
        break
    fi
    e2e_running || break
done
xdotool keyup Right keyup space
e2e_check_eq "shot rocks raise the score" "$scored" yes

# Life icons shown: icon k (from the right) fills 44 × 60 units at
# x = 1854 − 80k, y = 0; a slot with an icon is far brighter than starfield.
lives_shown() {
    local shot=$1 k n=0 b
    for k in 0 1 2 3 4 5 6 7; do
        b=$(convert "$shot" -crop "44x60+$((1854 - 80 * k))+0" +repage -format '%[fx:int(mean*1000)]' info:)
        [ "$b" -gt 100 ] && n=$((n + 1))
    done
    echo "$n"
}

# Fly in circles (thrust and turn held) until a rock reaches the ship: it
# explodes and a life is lost. Circling meets the rocks far sooner than
# sitting still.
lives1=$(lives_shown "$(e2e_shot lives-watch)")
e2e_check "life icons are shown" [ "$lives1" -ge 1 ]
xdotool keydown Up keydown Right
lost=no
for i in $(seq 120); do
    sleep 0.5
    now=$(e2e_shot "watch-$((i % 6))")
    if [ "$(lives_shown "$now")" -lt "$lives1" ]; then
        lost=yes
        break
    fi
    e2e_running || break
done
xdotool keyup Right keyup Up
e2e_check_eq "a rock reaching the ship costs a life" "$lost" yes
e2e_check_alive "the game goes on after a lost life"

e2e_press Escape
e2e_wait_exit 30 || e2e_fail "the game did not end within 30 s of Escape"
e2e_check_eq "exit status after Escape" "$E2E_STATUS" 0
e2e_check_empty_file "nothing on stderr" "$E2E_STDERR"
e2e_finish
