# A real game in play: the level intro, rocks drifting in over the scrolling
# background, bullets leaving the ship's nose, rocks shot to pieces (the
# score moves), and a rock that reaches the ship blowing it up (a life icon
# goes).
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_x
e2e_start_game "$(e2e_workdir_with_assets)" || e2e_finish

# Regions of the 1920 × 1080 screen.
FULL=1920x1080+0+0
SCORE=260x40+40+15       # the score text, top left
NOSE=40x330+940+140      # the column straight above the ship

e2e_press space
e2e_check "Space starts a game: the level intro comes in" e2e_wait_level_intro 30
intro=$(e2e_shot level-intro)
e2e_check_not_black "the level intro shows over the playfield" "$intro"
score0=$(e2e_shot_region score-start "$SCORE")

# Once the level intro has gone (200 ticks), only rocks move on screen.
e2e_check "the level intro fades out" e2e_wait_level_intro_gone 30
a=$(e2e_shot drifting-1)
e2e_wait_differ 30 "$FULL" "$a" drifting-2 300
e2e_check_differ "rocks drift across the field" "$a" "$E2E_LOOK" 300
e2e_check_alive "the game runs"

# Bullets leave the nose: the column above the ship lights up while Space is held.
quiet=$(e2e_shot_region nose-quiet "$NOSE")
xdotool keydown space
e2e_wait_differ 30 "$NOSE" "$quiet" nose-firing 40
firing=$E2E_LOOK
e2e_shot firing >/dev/null
xdotool keyup space
e2e_check_differ "bullets fly up from the nose" "$quiet" "$firing" 40

# Spray bullets while turning until a rock is hit and the score moves. (A
# look costs a screenshot and a comparison: four a second leave the CPU to
# the game.)
score_moved() {
    e2e_running || return 0
    [ "$(e2e_pixels_differing "$score0" "$(e2e_shot_region score-now "$SCORE")")" -gt 0 ]
}
xdotool keydown space keydown Right
scored=no
if E2E_POLL=0.25 e2e_wait_until 60 score_moved && e2e_running; then
    scored=yes
    e2e_shot shooting >/dev/null
fi
xdotool keyup Right keyup space
e2e_check_eq "shot rocks raise the score" "$scored" yes

# Life icons shown: icon k (from the right) fills 44 × 60 units at
# x = 1854 − 80k, y = 0; a slot with an icon is far brighter than starfield.
# The strip of all eight slots (x 1294..1897) is grabbed alone.
LIVES=604x60+1294+0
lives_shown() {
    local strip k crops=()
    strip=$(e2e_shot_region "$1" "$LIVES")
    for k in 0 1 2 3 4 5 6 7; do
        crops+=(\( +clone -crop "44x60+$((560 - 80 * k))+0" +repage -format '%[fx:int(mean*1000)]\n' -write info: +delete \))
    done
    convert "$strip" "${crops[@]}" null: | awk '$1 > 100 { n++ } END { print n + 0 }'
}

# Fly in circles (thrust and turn held) until a rock reaches the ship: it
# explodes and a life is lost. Circling meets the rocks far sooner than
# sitting still.
lives1=$(lives_shown lives-watch)
e2e_check "life icons are shown" [ "$lives1" -ge 1 ]
life_lost() {
    e2e_running || return 0
    [ "$(lives_shown lives-now)" -lt "$lives1" ]
}
xdotool keydown Up keydown Right
lost=no
if E2E_POLL=0.25 e2e_wait_until 120 life_lost && e2e_running; then
    lost=yes
    e2e_shot life-lost >/dev/null
fi
xdotool keyup Right keyup Up
e2e_check_eq "a rock reaching the ship costs a life" "$lost" yes
e2e_check_alive "the game goes on after a lost life"

e2e_quit
e2e_check_empty_file "nothing on stderr" "$E2E_STDERR"
e2e_finish
