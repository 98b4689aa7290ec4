# The window and the keyboard focus, with real key presses:
#  1. F11 and Alt+Enter switch between full screen and a 1280 × 720 window
#     and back; the picture follows the window and nothing of the game
#     changes (the intro looks the same again, a paused game stays paused
#     and exactly as it was, a running game runs on);
#  2. another window taking the focus pauses a game in play ("tea break!"
#     blinks, the world stands still); the game stays paused when the focus
#     comes back, until P.
# Xvfb has no window manager: the test hands the focus around itself.
source "$(dirname "$0")/lib.sh" "$@"
e2e_require xwininfo

e2e_start_x
e2e_start_game "$(e2e_workdir_with_assets)" || e2e_finish

FULL=1920x1080+0+0
WINDOW=1280x720+320+180   # centred on the 1920 × 1080 screen
# Regions of the screen. Full screen: the intro above its texts, the top of
# the playfield (score and lives, clear of the pause text), the centre with
# the pause text. In the window: the window itself and its top band.
ABOVE_TEXTS=1920x640+0+0
TOP=1920x300+0+0
CENTRE=800x140+560+470
IN_WINDOW=1280x720+320+180
WINDOW_TOP=1280x200+320+180

# Waits up to 10 s for the window to take geometry $1; prints the last one seen.
wait_geometry() {
    local g
    has_geometry() { g=$(e2e_geometry); [ "$g" = "$1" ]; }
    e2e_wait_until 10 has_geometry "$1"
    echo "$g"
}

crop() {  # IMAGE GEOMETRY NAME: the region as $E2E_TMP/NAME.png
    convert "$1" -crop "$2" +repage "$E2E_TMP/$3.png"
    echo "$E2E_TMP/$3.png"
}

# Whether region $1 comes to look as image $2 within 5 s (the first
# frames at a new window size may still be on their way).
comes_back() {
    looks_as() { [ "$(e2e_pixels_differing "$(e2e_shot_region "$3" "$1")" "$2")" = 0 ]; }
    E2E_POLL=0.2 e2e_wait_until 5 looks_as "$@"
}

# Whether region $1 changes within a second (the game runs). Thrust is held
# meanwhile: a flying ship sets the world scrolling, and a ship that has just
# been restarted after a lost life stands still otherwise. A change ends the
# wait; that nothing changes takes the whole second to see.
moving() {
    local a status
    a=$(e2e_shot_region "$2-a" "$1")
    changed() { [ "$(e2e_pixels_differing "$a" "$(e2e_shot_region "$2-b" "$1")")" -gt 0 ]; }
    xdotool keydown Up
    E2E_POLL=0.1 e2e_wait_until 1 changed "$@"
    status=$?
    xdotool keyup Up
    return $status
}
# Whether region $1 stays exactly as it is for a second, thrust held.
still() {
    local a b
    a=$(e2e_shot_region "$2-a" "$1")
    xdotool keydown Up
    # Nothing is waited for: that nothing moves takes the whole second to see.
    sleep 1
    xdotool keyup Up
    b=$(e2e_shot_region "$2-b" "$1")
    [ "$(e2e_pixels_differing "$a" "$b")" = 0 ]
}

# ------------------------------------------------- window mode, intro --

e2e_check_eq "the game starts full screen" "$(e2e_geometry)" "$FULL"
intro=$(e2e_shot_region intro-full "$ABOVE_TEXTS")

e2e_press F11
e2e_check_eq "F11 makes it a 1280 × 720 window" "$(wait_geometry "$WINDOW")" "$WINDOW"
# The first frames at the new size: the window drawn, and nothing left of it.
drawn_in_window() {
    shot=$(e2e_shot intro-window)
    [ "$(e2e_brightness "$(crop "$shot" "$IN_WINDOW" inside)")" -gt 5 ] &&
        [ "$(e2e_brightness "$(crop "$shot" 300x1080+0+0 left)")" -eq 0 ]
}
E2E_POLL=0.2 e2e_wait_until 30 drawn_in_window
e2e_check_not_black "the intro is drawn in the window" "$(crop "$shot" "$IN_WINDOW" inside)"
e2e_check "nothing is drawn left of the window" [ "$(e2e_brightness "$(crop "$shot" 300x1080+0+0 left)")" -eq 0 ]

xdotool key alt+Return
e2e_check_eq "Alt+Enter makes it full screen again" "$(wait_geometry "$FULL")" "$FULL"
e2e_check "the intro is as it was" comes_back "$ABOVE_TEXTS" "$intro" intro-full-again

# ------------------------------------------- window mode, a game in play --

e2e_press space
e2e_check "the level intro comes in" e2e_wait_level_intro 30
e2e_check "the level intro fades out" e2e_wait_level_intro_gone 30
e2e_press Up 0.3  # some thrust: from now on the world streams past

e2e_press F11
e2e_check_eq "F11 during a game makes it a window" "$(wait_geometry "$WINDOW")" "$WINDOW"
e2e_check "the game runs on in the window" moving "$WINDOW_TOP" running-window
e2e_shot game-window >/dev/null

e2e_press p
e2e_check "P pauses the game in the window" e2e_wait_paused 30 "$IN_WINDOW"
before=$(e2e_shot_region paused-window-top "$WINDOW_TOP")
e2e_shot paused-window >/dev/null
xdotool key alt+Return
e2e_check_eq "Alt+Enter while paused: full screen" "$(wait_geometry "$FULL")" "$FULL"
xdotool key alt+Return
e2e_check_eq "Alt+Enter again: a window" "$(wait_geometry "$WINDOW")" "$WINDOW"
e2e_check "the paused game is exactly as it was" comes_back "$WINDOW_TOP" "$before" paused-window-again

e2e_press F11
wait_geometry "$FULL" >/dev/null
e2e_press p
e2e_check "P resumes the game, full screen" moving "$TOP" resumed

# --------------------------------------------------------------- focus --

# A second client's window in the bottom right corner takes the focus.
e2e_open_other_window 40x40+1870+1030
xdotool windowfocus --sync "$E2E_OTHER_WIN"
e2e_check "losing the focus pauses the game" e2e_wait_paused 30
e2e_wait_blink 30 "$CENTRE" focus-lost-centre
e2e_check_differ "the pause text blinks" "$E2E_TMP/focus-lost-centre-on.png" "$E2E_TMP/focus-lost-centre-off.png" 500
e2e_shot focus-lost >/dev/null
e2e_check "nothing moves while the focus is elsewhere" still "$TOP" focus-lost

xdotool windowfocus --sync "$E2E_WIN"
# SDL believes a focus change 200 ms after it came; a game that stays paused
# shows nothing of it, so this is a fixed wait.
sleep 0.6
e2e_check "the focus back: still paused" still "$TOP" focus-back
e2e_press p
e2e_check "P resumes the game after the focus came back" moving "$TOP" focus-resumed
e2e_close_other_window

e2e_quit
e2e_check_empty_file "nothing on stderr" "$E2E_STDERR"
e2e_finish
