# Start-up and the first screens of the real game:
#  1. without assets it fails at once with one dated line naming the ship's
#     outline file, and never opens a window;
#  2. with the assets but no display it fails with one dated line, after
#     loading (and not on SDL's invisible offscreen display); with no display
#     and a picture missing, the picture is reported: loading reaches it
#     before the window would be shown; a fatal line into a pipe whose
#     reader has gone still ends the game with status 1;
#  3. with the assets it opens a full-screen window on the intro screen,
#     Space starts a game, P pauses and resumes it, Escape ends the program
#     with status 0, nothing on stderr and no files written;
#  4. the X server going away under a running game: one dated line, status 1.
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_x

# ------------------------------------------------------------ no assets --

empty=$(e2e_workdir)
e2e_launch "$empty"
e2e_wait_exit 60 || e2e_fail "the game without assets did not end within 60 s"
e2e_check_eq "exit status without assets" "$E2E_STATUS" 1
e2e_check_lines "one line on stderr without assets" "$E2E_STDERR" 1
e2e_check_match "the line is dated and names the ship's outline file" "$E2E_STDERR" \
    '^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} .*assets/polylines/raumschiff\.poly\.json'
e2e_sync_windows || e2e_die "the window log does not answer"
e2e_check_eq "no window was ever created without assets" "$(e2e_windows_created)" 0
e2e_check_no_file "no highscore file without assets" "$empty/highscore.json"
e2e_check_no_file "no sound setting file without assets" "$empty/audio_settings.json"

# ------------------------------------------------ assets but no display --

nodisplay=$(e2e_workdir_with_assets)
saved_display=$DISPLAY
unset DISPLAY
e2e_launch "$nodisplay"
export DISPLAY=$saved_display
e2e_wait_exit 120 || e2e_fail "the game without a display did not end within 120 s"
e2e_check_eq "exit status without a display" "$E2E_STATUS" 1
e2e_check_lines "one line on stderr without a display" "$E2E_STDERR" 1
e2e_check_match "the line is dated and tells that no display opened" "$E2E_STDERR" \
    '^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} open display: .+'

# A fatal line into a pipe that nobody reads any more: the status is the
# game's 1, not the 141 of SIGPIPE.
fifo="$E2E_TMP/gone.fifo"
mkfifo "$fifo"
exec {reader}<>"$fifo"  # a reader for the moment, so that opening the writer does not wait
exec {writer}>"$fifo"
exec {reader}<&-        # the only reader is gone
(cd "$empty" && exec env SDL_AUDIODRIVER=dummy "$E2E_BIN" 2>&"$writer" >/dev/null </dev/null {E2E_NAP_FD}<&-) &
pipe_pid=$!
exec {writer}>&-
wait "$pipe_pid"
e2e_check_eq "a fatal line into a closed pipe: status 1" "$?" 1

# No display and a picture missing: loading reaches the picture before the
# window would be shown, so the picture is what is reported.
partial=$(e2e_workdir)
mkdir -p "$partial/assets/images"
ln -s "$E2E_ROOT/assets/music" "$E2E_ROOT/assets/polylines" "$partial/assets/"
for picture in "$E2E_ROOT"/assets/images/*.png; do
    [ "$(basename "$picture")" = extra_zoom.png ] || ln -s "$picture" "$partial/assets/images/"
done
unset DISPLAY
e2e_launch "$partial"
export DISPLAY=$saved_display
e2e_wait_exit 120 || e2e_fail "the game without a display and a picture did not end within 120 s"
e2e_check_eq "no display and a missing picture: status 1" "$E2E_STATUS" 1
e2e_check_lines "no display and a missing picture: one line on stderr" "$E2E_STDERR" 1
e2e_check_match "the line names the missing picture, not the display" "$E2E_STDERR" \
    '^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} open assets/images/extra_zoom\.png: .+'

# ------------------------------------------------------------ with assets --

dir=$(e2e_workdir_with_assets)
e2e_start_game "$dir" || e2e_finish
e2e_pass "the window appeared and shows its first frames"

geometry=$(xdotool getwindowgeometry "$E2E_WIN" | sed -n 's/.*Geometry: *//p')
e2e_check_eq "the window covers the screen" "$geometry" "1920x1080"

e2e_wait_not_black 10
intro=$(e2e_shot intro)
e2e_check_not_black "the intro screen shows" "$intro"

# Space starts a game: the intro gives way to the playfield.
e2e_press space
e2e_check "the level intro comes in after Space" e2e_wait_level_intro 30
game=$(e2e_shot game)
e2e_check_alive "the game runs after Space"
e2e_check_differ "Space left the intro screen" "$intro" "$game" 200000

# P pauses: the upper part of the screen (score, lives, rocks, the level
# intro) stands still; the pause text in the middle may blink.
e2e_press p
e2e_check "P pauses the game" e2e_wait_paused 30
paused=$(e2e_shot paused)
still1=$(e2e_shot_region paused-top-1 1920x480+0+0)
# Nothing is waited for: that nothing moves takes the whole second to see.
sleep 1
still2=$(e2e_shot_region paused-top-2 1920x480+0+0)
e2e_check_same "nothing moves while paused" "$still1" "$still2"
e2e_check_differ "the paused frame differs from the running one" "$game" "$paused" 100

# P again, as a quick tap that falls between two ticks: the game goes on.
e2e_tap p
moved=no
top_moved() { [ "$(e2e_pixels_differing "$still2" "$(e2e_shot_region resumed-top 1920x480+0+0)")" != 0 ]; }
E2E_POLL=0.25 e2e_wait_until 10 top_moved && moved=yes
e2e_check_eq "the game moves again after the second P" "$moved" yes
resumed=$(e2e_shot resumed)
e2e_check_alive "the game still runs"

# Escape ends the program normally.
e2e_quit
e2e_check_empty_file "nothing on stderr" "$E2E_STDERR"
e2e_check_no_file "no highscore file written" "$dir/highscore.json"
e2e_check_no_file "no sound setting file written" "$dir/audio_settings.json"
e2e_check_no_file "no window setting file written" "$dir/window_settings.json"

# ------------------------------------------------ the X server goes away --

e2e_start_game "$(e2e_workdir_with_assets)" || e2e_finish
display=$DISPLAY
kill "$E2E_XVFB_PID"
wait "$E2E_XVFB_PID" 2>/dev/null
E2E_XVFB_PID=
e2e_wait_exit 60 || e2e_fail "the game did not end within 60 s of losing its X server"
e2e_check_eq "the X server gone: status 1" "$E2E_STATUS" 1
e2e_check_lines "the X server gone: one line on stderr" "$E2E_STDERR" 1
e2e_check_match "the line is dated and names the display" "$E2E_STDERR" \
    "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} display $display: the connection to the X server was lost\$"

e2e_finish
